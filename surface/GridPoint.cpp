#include "surface/GridPoint.h"

namespace modifier {

// Fills the lattice points first, first + stride, ... (8 / s + 1 of them)
// along `axis` from this ray, the first at height `start`, each next one
// `step` further; the ray's segments are walked once alongside.
void DexelData::updateGrid(float start, float step, GridPoint* first, std::size_t stride, std::size_t axis,
                           std::size_t s) {
    const std::size_t count = 8 / s + 1;
    DexelSegment* segment = head_;
    DexelSegment* previous = nullptr;
    float g = start;
    for (std::size_t i = 0; i < count; ++i) {
        GridPoint* p = first + i * stride;
        if (i > 0) g = g + step;
        p->below[axis] = nullptr;
        p->above[axis] = nullptr;
        p->position[axis] = g;
        while (segment && segment->m_upper.height <= g) {
            previous = segment;
            segment = segment->next;
        }
        if (segment && segment->m_lower.height <= g) {
            // Inside: segments are half-open, lower <= g < upper.
            p->inside = true;
            if (g - segment->m_lower.height <= step) p->below[axis] = &segment->m_lower;
            if (segment->m_upper.height - g <= step) p->above[axis] = &segment->m_upper;
        } else {
            if (segment && segment->m_lower.height - g < step) p->above[axis] = &segment->m_lower;
            if (previous && g - previous->m_upper.height <= step) p->below[axis] = &previous->m_upper;
        }
    }
}

}  // namespace modifier
