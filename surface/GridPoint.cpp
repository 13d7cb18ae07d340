#include "surface/GridPoint.h"

namespace modifier {

// Fills the lattice points first, first + stride, ... (8 / s + 1 of them)
// along `axis` from this ray, the first at height `start`, each next one
// `step` further; the ray's segments are walked once alongside.
void DexelData::updateGrid(float start, float step, GridPoint* first, std::size_t stride, std::size_t axis,
                           std::size_t s) {
    fillRayPoints(
        head_, start, step, first, stride, axis, s, [](DexelSegment* segment) { return segment->next; },
        [](const DexelSegment* segment) { return segment->m_lower.height; },
        [](const DexelSegment* segment) { return segment->m_upper.height; });
}

}  // namespace modifier
