#pragma once
// One point of the surface lattice of a cell.

#include <cstddef>

#include <Eigen/Core>

#include "simulation/DexelData.h"

namespace modifier {

struct GridPoint {
    // Inside material as seen by at least one of the three rays through it.
    bool inside = false;
    // Grid-frame coordinates; each component is written by the ray along
    // that axis.
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    // Per axis: the node of the ray through the point nearest below / above
    // it within one lattice step, or none. They belong to the piece's rays
    // (an edge node finder may move one) and are valid during one cell
    // rebuild only.
    DexelNode* below[3] = {nullptr, nullptr, nullptr};
    DexelNode* above[3] = {nullptr, nullptr, nullptr};
};

// Fills the lattice points first, first + stride, ... (8 / s + 1 of them)
// along `axis` from one ray, the first at height `start`, each next one
// `step` further, walking the ray's segments alongside from `head`:
// next(segment) is the segment after one (or null), lower(segment) and
// upper(segment) its end heights.
template <typename Next, typename Lower, typename Upper>
void fillRayPoints(DexelSegment* head, float start, float step, GridPoint* first, std::size_t stride,
                   std::size_t axis, std::size_t s, Next&& next, Lower&& lower, Upper&& upper) {
    const std::size_t count = 8 / s + 1;
    DexelSegment* segment = head;
    DexelSegment* previous = nullptr;
    float g = start;
    for (std::size_t i = 0; i < count; ++i) {
        GridPoint* p = first + i * stride;
        if (i > 0) g = g + step;
        p->below[axis] = nullptr;
        p->above[axis] = nullptr;
        p->position[axis] = g;
        while (segment && upper(segment) <= g) {
            previous = segment;
            segment = next(segment);
        }
        if (segment && lower(segment) <= g) {
            // Inside: segments are half-open, lower <= g < upper.
            p->inside = true;
            if (g - lower(segment) <= step) p->below[axis] = &segment->m_lower;
            if (upper(segment) - g <= step) p->above[axis] = &segment->m_upper;
        } else {
            if (segment && lower(segment) - g < step) p->above[axis] = &segment->m_lower;
            if (previous && g - upper(previous) <= step) p->below[axis] = &previous->m_upper;
        }
    }
}

}  // namespace modifier
