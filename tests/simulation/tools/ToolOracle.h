#pragma once
// What the shared cut oracle needs from the tools of revolution and the
// rhombus: the depth of each body (in the tool's frame: positive inside,
// negative outside, each face's margin a distance to that face), the union
// of a body along a straight sweep, and the check that the nodes a cut made
// lie on the removed volume's surface with unit normals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <Eigen/Core>

#include "../CutOracle.h"

namespace toolcheck {

// Depth of a point: > 0 inside, < 0 outside; |depth| never exceeds the
// distance to the boundary inside, and is at least a face's distance outside.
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

// The body at `pose` moved by every fraction of `travel` (piece frame),
// sampled at steps no longer than `step`: the depth, in the piece frame, of
// the union of the sampled bodies. `radius` bounds the body about `centre`
// (tool frame), so that points far from the path skip the sampling.
struct Sweep {
    Depth body;
    matrix::Transform pose;
    Eigen::Vector3f travel = Eigen::Vector3f::Zero();
    Eigen::Vector3f centre = Eigen::Vector3f::Zero();
    float radius = 0.0f;
    float step = 0.02f;

    // How far a point of the continuous sweep may lie outside the sampled union.
    float slack() const { return travel.norm() > 0 ? 0.5f * step : 0.0f; }

    float operator()(const Eigen::Vector3f& p) const {
        const matrix::Transform inv = matrix::rigidInverse(pose);
        const Eigen::Vector3f q0 = inv * p;
        const Eigen::Vector3f v = inv.linear() * travel;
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

// The shared oracle's verdicts for a removed volume of the given depth.
inline void checkRemoved(const modifier::WorkPiece& piece, const Sweep& removed) {
    const float inner = simtest::kOracleMargin, outer = simtest::kOracleMargin + removed.slack();
    simtest::checkSamples(piece, [&](const Eigen::Vector3f& p) {
        const float depth = removed(p);
        return depth > inner ? 1 : (depth < -outer ? -1 : 0);
    });
    EXPECT_TRUE(simtest::piecesRaysAreSound(piece));
}

// Every node carrying the colour id lies within tol of the boundary of
// `removed` and has a finite unit normal. Zero-length segments, which the
// subtraction leaves where a cut ends exactly on a segment's end, are skipped.
inline ::testing::AssertionResult nodesOnSurface(const modifier::WorkPiece& piece, modifier::ColorId color,
                                                 const Depth& removed, float tol) {
    int failures = 0, nodes = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const std::size_t n[3] = {piece.nx, piece.ny, piece.nz};
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n[ia]; ++a)
            for (std::size_t b = 1; b + 1 < n[ib]; ++b)
                for (const modifier::DexelSegment& s : simtest::ray(piece, f, a, b)) {
                    if (s.m_lower.height == s.m_upper.height) continue;
                    for (const modifier::DexelNode* node : {&s.m_lower, &s.m_upper}) {
                        if (node->color != std::optional<modifier::ColorId>(color) || failures >= 5) continue;
                        ++nodes;
                        Eigen::Vector3f p = piece.gridOrigin;
                        p[ia] += static_cast<float>(a) * piece.m_delta[ia];
                        p[ib] += static_cast<float>(b) * piece.m_delta[ib];
                        p[f] += node->height;
                        const float depth = removed(p);
                        const bool unit = node->normal.allFinite() && std::fabs(node->normal.norm() - 1.0f) < 1e-3f;
                        if (std::fabs(depth) > tol || !unit || !std::isfinite(node->d)) {
                            if (failures++ == 0) result = ::testing::AssertionFailure();
                            result << "node at " << p.transpose() << " depth " << depth << " normal "
                                   << node->normal.transpose() << "; ";
                        }
                    }
                }
    }
    if (failures == 0 && nodes == 0) return ::testing::AssertionFailure() << "the cut made no node";
    return result;
}

}  // namespace toolcheck
