#include "geometry/JBoxFaceTester.h"

#include <algorithm>
#include <cmath>

namespace parametric {

using Eigen::Vector3f;

namespace {

// Whether the projections a and b of two vertices lie wholly beyond the
// box's projected radius on either side.
bool separates(float a, float b, float radius) {
    return std::min(a, b) > radius || std::max(a, b) < -radius;
}

bool separates(float a, float b, float c, float radius) {
    return std::min({a, b, c}) > radius || std::max({a, b, c}) < -radius;
}

}  // namespace

bool JBoxFaceTester::test(const Vector3f& centre, float hx, float hy, float hz, const JFace& face) {
    const Vector3f t0 = *face.v0 - centre;
    const Vector3f t1 = *face.v1 - centre;
    const Vector3f t2 = *face.v2 - centre;
    const Vector3f edges[3] = {t1 - t0, t2 - t1, t0 - t2};
    const Vector3f* vertices[3] = {&t0, &t1, &t2};
    // The two vertices projected on x, y and z cross each edge: for every
    // axis one vertex projects like the third, so two suffice.
    static constexpr int pairs[3][3][2] = {
        {{0, 2}, {0, 2}, {1, 2}},  // e0
        {{0, 2}, {0, 2}, {0, 1}},  // e1
        {{0, 1}, {0, 1}, {1, 2}},  // e2
    };
    for (int e = 0; e < 3; ++e) {
        const Vector3f& d = edges[e];
        const float fx = std::fabs(d.x()), fy = std::fabs(d.y()), fz = std::fabs(d.z());
        const Vector3f& a0 = *vertices[pairs[e][0][0]];
        const Vector3f& a1 = *vertices[pairs[e][0][1]];
        if (separates(d.z() * a0.y() - d.y() * a0.z(), d.z() * a1.y() - d.y() * a1.z(), fz * hy + fy * hz)) {
            return false;  // x cross the edge
        }
        const Vector3f& b0 = *vertices[pairs[e][1][0]];
        const Vector3f& b1 = *vertices[pairs[e][1][1]];
        if (separates(-d.z() * b0.x() + d.x() * b0.z(), -d.z() * b1.x() + d.x() * b1.z(), fz * hx + fx * hz)) {
            return false;  // y cross the edge
        }
        const Vector3f& c0 = *vertices[pairs[e][2][0]];
        const Vector3f& c1 = *vertices[pairs[e][2][1]];
        if (separates(d.y() * c0.x() - d.x() * c0.y(), d.y() * c1.x() - d.x() * c1.y(), fy * hx + fx * hy)) {
            return false;  // z cross the edge
        }
    }

    if (separates(t0.x(), t1.x(), t2.x(), hx)) return false;
    if (separates(t0.y(), t1.y(), t2.y(), hy)) return false;
    if (separates(t0.z(), t1.z(), t2.z(), hz)) return false;

    // The box corners nearest to and farthest along the normal, against the
    // plane through t0.
    const Vector3f& n = *face.normal;
    const Vector3f half(hx, hy, hz);
    Vector3f nearest, farthest;
    for (int k = 0; k < 3; ++k) {
        farthest[k] = n[k] > 0.0f ? half[k] : -half[k];
        nearest[k] = -farthest[k];
    }
    if (n.dot(nearest - t0) > 0.0f) return false;
    return n.dot(farthest - t0) >= 0.0f;
}

}  // namespace parametric
