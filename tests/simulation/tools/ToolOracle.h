#pragma once
// A point-membership oracle for tool cuts: a tool kind is described by its
// depth function (in the tool's frame: positive inside, negative outside,
// each face's margin being a distance to that face), and a cut piece is
// checked against it by sampling points along every inner ray.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <Eigen/Core>

#include "geometry/Transform.h"
#include "simulation/WorkPiece.h"
#include "simulation/RigidTransform.h"

namespace toolcheck {

// Depth of a point: > 0 inside, < 0 outside; |depth| never exceeds the
// distance to the boundary and is at least it for points outside.
using Depth = std::function<float(const Eigen::Vector3f&)>;

inline Depth cylinderDepth(float r, float h) {
    return [=](const Eigen::Vector3f& q) { return std::min({r - std::hypot(q[0], q[1]), q[2], h - q[2]}); };
}

inline Depth coneDepth(float r, float h) {
    const float cA = h / std::hypot(r, h);
    return [=](const Eigen::Vector3f& q) {
        return std::min({cA * (r * (1.0f - q[2] / h) - std::hypot(q[0], q[1])), q[2], h - q[2]});
    };
}

inline Depth sphereDepth(float r) {
    return [=](const Eigen::Vector3f& q) { return r - q.norm(); };
}

inline Depth rhombusDepth(float a, float b, float c) {
    const float hyp = std::hypot(a, b), nx = b / hyp, ny = a / hyp, d0 = a * b / hyp;
    return [=](const Eigen::Vector3f& q) {
        return std::min({d0 - std::fabs(nx * q[0] + ny * q[1]), d0 - std::fabs(nx * q[0] - ny * q[1]), q[2],
                         2 * c - q[2]});
    };
}

// The body at `pose` moved by every fraction s in [0, 1] of `travel` (piece
// frame), sampled at steps no longer than `step`: the depth of the union of
// the sampled bodies, in the piece frame. `radius` bounds the body about
// `centre` (tool frame) and lets far points skip the sampling.
struct Sweep {
    Depth body;
    matrix::Transform pose;
    Eigen::Vector3f travel = Eigen::Vector3f::Zero();
    Eigen::Vector3f centre = Eigen::Vector3f::Zero();
    float radius = 0.0f;
    float step = 0.02f;

    // How far a point may lie outside the sampled union and still be in
    // the continuous one.
    float slack() const { return travel.norm() > 0 ? 0.5f * step : 0.0f; }

    float operator()(const Eigen::Vector3f& p) const {
        const matrix::Transform inv = matrix::rigidInverse(pose);
        const Eigen::Vector3f q0 = inv * p;
        const Eigen::Vector3f v = inv.linear() * travel;
        // Distance from q0 to the path of the centre, against the bounding ball.
        const float vv = v.squaredNorm();
        const float s0 = vv > 0 ? std::clamp((q0 - centre).dot(v) / vv, 0.0f, 1.0f) : 0.0f;
        const float far = (q0 - centre - s0 * v).norm() - radius;
        if (far > 0.1f) return -far;
        const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(vv) / step)));
        float best = -INFINITY;
        for (int i = 0; i <= n; ++i) best = std::max(best, body(q0 - (static_cast<float>(i) / n) * v));
        return best;
    }
};

// The position in the piece frame of height h on ray (a, b) of family f.
inline Eigen::Vector3f rayPoint(const modifier::WorkPiece& piece, int f, std::size_t a, std::size_t b, float h) {
    const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
    Eigen::Vector3f p = piece.gridOrigin;
    p[ia] += static_cast<float>(a) * piece.m_delta[ia];
    p[ib] += static_cast<float>(b) * piece.m_delta[ib];
    p[f] += h;
    return p;
}

// visit(f, a, b, ray) for every inner ray.
template <typename Visit>
void forEachInnerRay(const modifier::WorkPiece& piece, Visit visit) {
    const std::size_t n[3] = {piece.nx, piece.ny, piece.nz};
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n[ia]; ++a)
            for (std::size_t b = 1; b + 1 < n[ib]; ++b) {
                const modifier::DexelData& ray =
                    f == 0 ? piece.dexelsX[a * piece.nz + b]
                           : (f == 1 ? piece.dexelsY[a * piece.nz + b] : piece.dexelsZ[a * piece.ny + b]);
                visit(f, a, b, ray);
            }
    }
}

// Every sampled point deeper than eps inside `removed` holds no material;
// every point farther than eps + slack outside it and deeper than eps inside
// `stock` still does.
inline ::testing::AssertionResult materialMatches(const modifier::WorkPiece& piece, const Depth& removed,
                                                  const Depth& stock, float eps, float slack = 0.0f) {
    int failures = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    forEachInnerRay(piece, [&](int f, std::size_t a, std::size_t b, const modifier::DexelData& ray) {
        if (failures >= 5) return;
        const std::size_t n = f == 0 ? piece.nx : (f == 1 ? piece.ny : piece.nz);
        const float top = static_cast<float>(n - 1) * piece.m_delta[f];
        for (float h = 0.013f; h < top; h += 0.37f * piece.m_delta[f]) {
            const Eigen::Vector3f p = rayPoint(piece, f, a, b, h);
            const float inStock = stock(p);
            if (inStock < eps) continue;
            const float depth = removed(p);
            const bool full = ray.isFull(h);
            if (depth > eps && full) {
                if (failures++ == 0) result = ::testing::AssertionFailure();
                result << "material left inside the tool at " << p.transpose() << " depth " << depth << "; ";
            } else if (depth < -(eps + slack) && !full) {
                if (failures++ == 0) result = ::testing::AssertionFailure();
                result << "material removed outside the tool at " << p.transpose() << " depth " << depth << "; ";
            }
        }
    });
    return result;
}

// Every node carrying the colour id lies within tol of the boundary of
// `removed` and has a finite unit normal. Zero-length segments, which the
// subtraction leaves where a cut ends exactly on a segment's end, are skipped.
inline ::testing::AssertionResult nodesOnSurface(const modifier::WorkPiece& piece, modifier::ColorId color,
                                                 const Depth& removed, float tol) {
    int failures = 0, nodes = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    forEachInnerRay(piece, [&](int f, std::size_t a, std::size_t b, const modifier::DexelData& ray) {
        for (const modifier::DexelSegment& s : ray) {
            if (s.m_lower.height == s.m_upper.height) continue;
            for (const modifier::DexelNode* node : {&s.m_lower, &s.m_upper}) {
                if (node->color != std::optional<modifier::ColorId>(color) || failures >= 5) continue;
                ++nodes;
                const Eigen::Vector3f p = rayPoint(piece, f, a, b, node->height);
                const float depth = removed(p);
                const bool unit = node->normal.allFinite() && std::fabs(node->normal.norm() - 1.0f) < 1e-3f;
                if (std::fabs(depth) > tol || !unit || !std::isfinite(node->d)) {
                    if (failures++ == 0) result = ::testing::AssertionFailure();
                    result << "node at " << p.transpose() << " depth " << depth << " normal "
                           << node->normal.transpose() << "; ";
                }
            }
        }
    });
    if (failures == 0 && nodes == 0) return ::testing::AssertionFailure() << "the cut made no node";
    return result;
}

}  // namespace toolcheck
