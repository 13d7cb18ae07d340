#pragma once
// Helpers shared by the simulation tests: building rays from intervals,
// reading them back, and the ray invariant checker.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "simulation/DexelData.h"

namespace simtest {

using Interval = std::pair<float, float>;

// A stock-like node on a ray along z: outward normal along -z / +z, offset
// -(height * normal.z), no colour.
inline modifier::DexelNode stockNode(float h, bool upper) {
    modifier::DexelNode n;
    n.height = h;
    n.normal = Eigen::Vector3f(0.0f, 0.0f, upper ? 1.0f : -1.0f);
    n.d = -(h * n.normal[2]);
    return n;
}

inline void fill(modifier::DexelData& ray, const std::vector<Interval>& intervals) {
    for (const Interval& iv : intervals) ray.init(stockNode(iv.first, false), stockNode(iv.second, true));
}

inline std::vector<Interval> intervals(const modifier::DexelData& ray) {
    std::vector<Interval> out;
    for (const modifier::DexelSegment& s : ray) out.emplace_back(s.m_lower.height, s.m_upper.height);
    return out;
}

// Segments ascend, are disjoint, finite and each has lower <= upper.
inline ::testing::AssertionResult rayIsSound(const modifier::DexelData& ray) {
    float prevUpper = -INFINITY;
    int i = 0;
    for (const modifier::DexelSegment& s : ray) {
        const float lo = s.m_lower.height;
        const float up = s.m_upper.height;
        if (!std::isfinite(lo) || !std::isfinite(up))
            return ::testing::AssertionFailure() << "segment " << i << " not finite";
        if (lo > up) return ::testing::AssertionFailure() << "segment " << i << " reversed: " << lo << " > " << up;
        if (lo < prevUpper)
            return ::testing::AssertionFailure() << "segment " << i << " overlaps its predecessor at " << lo;
        prevUpper = up;
        ++i;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace simtest
