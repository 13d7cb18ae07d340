#pragma once
// The oracle of the cut-property tests, shared by every tool: a stock in a
// workspace with one tool; after the tool moves, sampled points inside the
// removed volume hold no material, and sampled points of the stock clear of
// it still do. A tool's test passes the membership function of its body.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include <Eigen/Core>

#include "SimulationTestUtil.h"
#include "geometry/Transform.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

namespace simtest {

// Whether q, in the tool's frame, lies in the tool's body grown (grow > 0)
// or shrunk (grow < 0) by |grow|.
using Membership = std::function<bool(const Eigen::Vector3f& q, float grow)>;

// The stock of the oracle: |x|, |y| <= 5, 0 <= z <= 10, spacing 0.25.
constexpr float kOracleStockHalf = 5.0f;
// Points closer than this to the body's boundary are not judged.
constexpr float kOracleMargin = 1e-3f;

// The box [lo, hi].
inline Membership boxBody(const Eigen::Vector3f& lo, const Eigen::Vector3f& hi) {
    return [lo, hi](const Eigen::Vector3f& q, float grow) {
        for (int a = 0; a < 3; ++a)
            if (q[a] < lo[a] - grow || q[a] > hi[a] + grow) return false;
        return true;
    };
}

// Walks sample points along every inner ray of the stock; `removed` tells,
// for a point in the piece frame, whether it lies in the removed volume
// (+1), clear of it (-1) or too close to its boundary to judge (0).
inline void checkSamples(const modifier::WorkPiece& piece, const std::function<int(const Eigen::Vector3f&)>& removed) {
    const Membership stock = boxBody(Eigen::Vector3f(-kOracleStockHalf, -kOracleStockHalf, 0),
                                     Eigen::Vector3f(kOracleStockHalf, kOracleStockHalf, 2 * kOracleStockHalf));
    const std::size_t n[3] = {piece.nx, piece.ny, piece.nz};
    int failures = 0;
    for (int f = 0; f < 3 && failures < 5; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n[ia]; ++a)
            for (std::size_t b = 1; b + 1 < n[ib]; ++b) {
                const modifier::DexelData& r = ray(piece, f, a, b);
                const float top = static_cast<float>(n[f] - 1) * piece.m_delta[f];
                for (float h = 0.013f; h < top; h += 0.37f * piece.m_delta[f]) {
                    Eigen::Vector3f p = piece.gridOrigin;
                    p[ia] += static_cast<float>(a) * piece.m_delta[ia];
                    p[ib] += static_cast<float>(b) * piece.m_delta[ib];
                    p[f] += h;
                    const int verdict = removed(p);
                    const bool full = r.isFull(h);
                    if (verdict > 0 && full) {
                        ADD_FAILURE() << "material left inside the tool at " << p.transpose() << " (family " << f << ")";
                        ++failures;
                    } else if (verdict < 0 && stock(p, -kOracleMargin) && !full) {
                        ADD_FAILURE() << "material removed outside the tool at " << p.transpose() << " (family " << f
                                      << ")";
                        ++failures;
                    }
                }
            }
    }
}

// A random rotation about a random axis, placed within the stock.
inline matrix::Transform randomPose(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Eigen::Vector3f axis(unit(rng), unit(rng), unit(rng));
    if (axis.norm() < 0.1f) axis = Eigen::Vector3f::UnitZ();
    matrix::Transform pose = matrix::Transform::Identity();
    pose.linear() = Eigen::AngleAxisf(3.14159265f * unit(rng), axis.normalized()).toRotationMatrix();
    pose.translation() = Eigen::Vector3f(4 * unit(rng), 4 * unit(rng), 5 + 4 * unit(rng));
    return pose;
}

// The oracle's stock and one tool in a workspace.
class CutScene {
public:
    // False (with a test failure) when the stock cannot be built.
    bool make(std::unique_ptr<modifier::Tool> t) {
        stock = boxStock(kOracleStockHalf, kOracleStockHalf, kOracleStockHalf, 0.25f).release();
        if (!stock) {
            ADD_FAILURE() << "no stock";
            return false;
        }
        tool = t.release();
        ws.addPiece(stock);
        ws.addTool(tool);
        return true;
    }
    void moveTo(const matrix::Transform& pose) {
        tool->setTransform(pose);
        ws.performWork();
    }
    // Samples the stock against `body`, given in the frame of `pose`.
    void expectRemoved(const matrix::Transform& pose, const Membership& body) {
        const matrix::Transform inv = matrix::rigidInverse(pose);
        checkSamples(*stock, [&](const Eigen::Vector3f& p) {
            const Eigen::Vector3f q = inv * p;
            if (body(q, -kOracleMargin)) return 1;
            return body(q, kOracleMargin) ? 0 : -1;
        });
        EXPECT_TRUE(piecesRaysAreSound(*stock));
    }

    modifier::WorkSpace ws{1.0f};
    modifier::WorkPiece* stock = nullptr;
    modifier::Tool* tool = nullptr;
};

}  // namespace simtest
