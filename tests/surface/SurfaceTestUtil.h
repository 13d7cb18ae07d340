#pragma once
// Helpers shared by the surface tests.

#include <utility>
#include <vector>

#include "simulation/DexelData.h"

namespace surftest {

// A node on a ray along `axis` with an outward normal along -axis (lower
// end) or +axis (upper end) and its plane offset.
inline modifier::DexelNode axisNode(float h, bool upper, std::size_t axis = 2) {
    modifier::DexelNode n;
    n.height = h;
    n.normal = Eigen::Vector3f::Zero();
    n.normal[axis] = upper ? 1.0f : -1.0f;
    n.d = -(h * n.normal[axis]);
    return n;
}

inline void fillRay(modifier::DexelData& ray, const std::vector<std::pair<float, float>>& intervals,
                    std::size_t axis = 2) {
    for (const auto& iv : intervals) ray.init(axisNode(iv.first, false, axis), axisNode(iv.second, true, axis));
}

}  // namespace surftest
