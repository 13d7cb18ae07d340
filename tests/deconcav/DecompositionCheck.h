#pragma once
// Shared helpers of the decomposition tests, and the invariants of a convex
// decomposition: every part is a convex counterclockwise polygon made of
// polygon vertices, and the areas of the parts add up to the polygon's.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "geometry/PointList.h"
#include "geometry/deconcav/ConcaveSplitter.h"

namespace deconcav_test {

inline parametric::PointList listOf(std::initializer_list<std::pair<float, float>> xy) {
    parametric::PointList list;
    for (const auto& q : xy) list.add(q.first, q.second);
    return list;
}

inline double twiceArea(const parametric::PointList& poly) {
    double sum = 0.0;
    const int n = static_cast<int>(poly.number());
    for (int i = 0; i < n; ++i) {
        const parametric::J2DPoint& a = *poly.p(i);
        const parametric::J2DPoint& b = *poly.pn(i + 1);
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

inline bool isVertexOf(const parametric::J2DPoint& q, const parametric::PointList& poly) {
    for (int i = 0; i < static_cast<int>(poly.number()); ++i) {
        if (poly.p(i)->x == q.x && poly.p(i)->y == q.y) return true;
    }
    return false;
}

// Convex: no turn to the right by more than `slack` (a distance from the
// line of the previous side) and one counterclockwise turn in all.
inline bool isConvex(const parametric::PointList& part, double slack) {
    const int n = static_cast<int>(part.number());
    if (n < 3) return false;
    double turning = 0.0;
    for (int i = 0; i < n; ++i) {
        const parametric::J2DPoint& a = *part.p(i);
        const parametric::J2DPoint& b = *part.pn(i + 1);
        const parametric::J2DPoint& c = *part.pn(i + 2);
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
        const double vx = double(c.x) - b.x, vy = double(c.y) - b.y;
        const double cross = ux * vy - uy * vx;
        if (cross < -slack * std::hypot(ux, uy)) return false;
        turning += std::atan2(cross, ux * vx + uy * vy);
    }
    return std::fabs(turning - 2.0 * 3.14159265358979323846) < 1e-6;
}

inline ::testing::AssertionResult convexPartsCover(const parametric::PointList& polygon,
                                                   const deconcav::ConcaveSplitter& splitter) {
    const unsigned count = splitter.getPolygonCount();
    if (count == 0) return ::testing::AssertionFailure() << "no part";
    double total = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        parametric::PointList part;
        splitter.getPolygon(i, part);
        for (int k = 0; k < static_cast<int>(part.number()); ++k) {
            if (!isVertexOf(*part.p(k), polygon))
                return ::testing::AssertionFailure() << "part " << i << " point " << k << " is no vertex";
        }
        if (!isConvex(part, 1e-4)) {
            std::ostringstream os;
            part.print(os);
            return ::testing::AssertionFailure() << "part " << i << " is not convex:\n" << os.str();
        }
        const double area = twiceArea(part);
        if (area <= 0.0) return ::testing::AssertionFailure() << "part " << i << " has no area";
        total += area;
    }
    const double whole = twiceArea(polygon);
    if (std::fabs(total - whole) > 1e-9 * std::fabs(whole))
        return ::testing::AssertionFailure() << "parts cover " << total / 2 << " of " << whole / 2;
    return ::testing::AssertionSuccess();
}

}  // namespace deconcav_test
