/*
 * Stores a polygon as separately allocated points and answers two questions about it: which way it
 * turns and whether it crosses itself. Copying duplicates the points, so two lists never share
 * one. The crossing test runs over pairs of edges and leaves each pair to testIntersection, which
 * finds the closest points of two segments and compares their squared distance with a threshold.
 */
#include "geometry/PointList.h"

#include <cmath>
#include <iostream>

#include "geometry/DiagnosticLog.h"
#include "geometry/Numeric.h"

namespace parametric {

PointList::PointList(const std::vector<J2DPoint*>& v) { addAll(v); }

PointList::PointList(const PointList& other) {
    points.reserve(other.points.size());
    for (const auto& q : other.points) add(*q);
}

PointList& PointList::operator=(const PointList& other) {
    // Without this test, assigning a list to itself would destroy the points before they were
    // copied.
    if (this == &other) return *this;
    clear();
    for (const auto& q : other.points) add(*q);
    return *this;
}

void PointList::add(float x, float y) { points.push_back(std::make_unique<J2DPoint>(x, y)); }

void PointList::add(const J2DPoint& q) { points.push_back(std::make_unique<J2DPoint>(q)); }

void PointList::addAll(std::vector<J2DPoint*> v) {
    points.reserve(points.size() + v.size());
    for (const J2DPoint* q : v) add(*q);
}

void PointList::remove(int i) { points.erase(points.begin() + i); }

bool PointList::isCCWPolygon() const {
    const std::size_t n = points.size();
    if (n < 3) return false;
    // Lowest y; ties go to the largest x, and among equal points to the later.
    std::size_t low = 0;
    for (std::size_t k = 1; k < n; ++k) {
        const J2DPoint& q = *points[k];
        const J2DPoint& best = *points[low];
        if (q.y < best.y || (q.y == best.y && q.x >= best.x)) low = k;
    }
    const J2DPoint& L = *points[low];
    const J2DPoint& P = *points[(low + n - 1) % n];
    const J2DPoint& N = *points[(low + 1) % n];
    // The lowest vertex is a convex corner of a simple polygon, so the turn there gives the
    // direction of the whole. For (0,0), (1,0), (1,1), (0,1) the tie picks L = (1,0), with P =
    // (0,0) and N = (1,1), and cross is 1: counterclockwise.
    const float cross = (L.x - P.x) * (N.y - P.y) - (L.y - P.y) * (N.x - P.x);
    return cross > 0.0f;
}

bool PointList::isSelfCrossingPolygon() const {
    const std::size_t n = points.size();
    if (n < 4) return false;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        // Starting at i + 2 leaves out the following edge, which shares a point with edge i and
        // would always count as meeting it.
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // shares point 0 with edge 0
            const std::size_t jNext = (j + 1) % n;
            if (!testIntersection(*points[i], *points[i + 1], *points[j], *points[jNext])) continue;
            geom::diagnosticLog() << "self crossing _____________" << std::endl;
            for (std::size_t k : {i, i + 1, j, jNext}) geom::diagnosticLog() << k << " : " << *points[k] << std::endl;
            geom::diagnosticLog() << "---------------------------" << std::endl;
            return true;
        }
    }
    return false;
}

void PointList::print(std::ostream& os) const {
    for (const auto& q : points) os << *q << std::endl;
}

float clamp(float x) {
    // Values close to an end snap onto it; NaN fails both comparisons and is returned as it is.
    if (x < geom::EPS16) return 0.0f;
    if (x > 1.0f - geom::EPS16) return 1.0f;
    return x;
}

bool testIntersection(const J2DPoint& p1, const J2DPoint& q1, const J2DPoint& p2, const J2DPoint& q2) {
    constexpr float eps = geom::EPS16;
    const float d1x = q1.x - p1.x, d1y = q1.y - p1.y;
    const float d2x = q2.x - p2.x, d2y = q2.y - p2.y;
    const float rx = p1.x - p2.x, ry = p1.y - p2.y;
    const float a = d1x * d1x + d1y * d1y;
    const float e = d2x * d2x + d2y * d2y;
    const float f = d2x * rx + d2y * ry;

    if (a < eps && e < eps) return rx * rx + ry * ry < eps;

    float s = 0.0f;
    float t = 0.0f;
    if (a < eps) {
        t = clamp(f / e);
    } else {
        const float c = d1x * rx + d1y * ry;
        if (e < eps) {
            s = clamp(-c / a);
        } else {
            const float b = d1x * d2x + d1y * d2y;
            const float denom = a * e - b * b;
            // For nearly parallel segments denom is close to zero, so s starts at 0 and t is
            // worked out from that.
            s = std::fabs(denom) >= eps ? clamp((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves the second segment it is pinned to the nearer end and s is solved
            // again for that end. For (0,0)-(2,0) and (1,1)-(1,3), s is 0.5 and t is -0.5; t
            // becomes 0, s stays 0.5, and the squared distance is 1, so they do not meet.
            if (t < eps) {
                t = 0.0f;
                s = clamp(-c / a);
            } else if (t > 1.0f - eps) {
                t = 1.0f;
                s = clamp((b - c) / a);
            }
        }
    }
    const float dx = (p1.x + s * d1x) - (p2.x + t * d2x);
    const float dy = (p1.y + s * d1y) - (p2.y + t * d2y);
    return dx * dx + dy * dy < geom::EPS32;
}

}  // namespace parametric
