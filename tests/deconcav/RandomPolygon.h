#pragma once
// Random simple counterclockwise polygons for decomposition tests and
// benchmarks. Both families are simple by construction.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/PointList.h"

namespace deconcav_test {

// Star-shaped about the origin: n angles spread around the circle, each with
// a random radius in [20, 100].
inline parametric::PointList starPolygon(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0.1, 0.9);
    std::uniform_real_distribution<double> radius(20.0, 100.0);
    const double step = 2.0 * 3.14159265358979323846 / n;
    parametric::PointList list;
    for (int i = 0; i < n; ++i) {
        const double angle = (i + jitter(rng)) * step;
        const double r = radius(rng);
        list.add(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)));
    }
    return list;
}

// Monotone in x: a lower chain from left to right below y = -1, then an
// upper chain back from right to left above y = 1.
inline parametric::PointList monotonePolygon(unsigned seed, int perChain) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> height(1.0, 40.0);
    std::uniform_real_distribution<double> gap(1.0, 10.0);
    // Both chains start at x = 0 and end at the same x, so that the two end
    // sides are vertical.
    std::vector<double> lowerX(perChain), upperX(perChain);
    double x = 0.0;
    for (double& v : lowerX) {
        v = x;
        x += gap(rng);
    }
    x = 0.0;
    for (double& v : upperX) {
        v = x;
        x += gap(rng);
    }
    const double width = std::max(lowerX.back(), upperX.back()) + gap(rng);
    lowerX.back() = upperX.back() = width;
    parametric::PointList list;
    for (double v : lowerX) list.add(static_cast<float>(v), static_cast<float>(-height(rng)));
    for (int i = perChain - 1; i >= 0; --i)
        list.add(static_cast<float>(upperX[i]), static_cast<float>(height(rng)));
    return list;
}

}  // namespace deconcav_test
