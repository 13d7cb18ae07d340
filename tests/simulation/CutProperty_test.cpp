// Property tests: random box tool poses and sweeps cut into a box stock;
// sampled points inside the removed volume hold no material, sampled points
// of the stock clear of it still do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "SimulationTestUtil.h"
#include "simulation/BoxTool.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkSpace.h"

namespace {

using matrix::Transform;

constexpr float kStockHalf = 5.0f;  // stock: |x|, |y| <= 5, 0 <= z <= 10
constexpr float kMargin = 1e-3f;

// Within the box [lo, hi] shrunk (grow < 0) or grown (grow > 0) by |grow|.
bool within(const Eigen::Vector3f& q, const Eigen::Vector3f& lo, const Eigen::Vector3f& hi, float grow) {
    for (int a = 0; a < 3; ++a)
        if (q[a] < lo[a] - grow || q[a] > hi[a] + grow) return false;
    return true;
}

// Walks sample points along every inner ray; `removed` tells, for a point in
// the piece frame, whether it lies in the removed volume (+1), clear of it
// (-1) or too close to its boundary to judge (0).
void checkSamples(const modifier::WorkPiece& piece, const std::function<int(const Eigen::Vector3f&)>& removed) {
    const Eigen::Vector3f stockLo(-kStockHalf, -kStockHalf, 0), stockHi(kStockHalf, kStockHalf, 2 * kStockHalf);
    const std::size_t n[3] = {piece.nx, piece.ny, piece.nz};
    int failures = 0;
    for (int f = 0; f < 3 && failures < 5; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n[ia]; ++a)
            for (std::size_t b = 1; b + 1 < n[ib]; ++b) {
                const modifier::DexelData& ray = simtest::ray(piece, f, a, b);
                const float top = static_cast<float>(n[f] - 1) * piece.m_delta[f];
                for (float h = 0.013f; h < top; h += 0.37f * piece.m_delta[f]) {
                    Eigen::Vector3f p = piece.gridOrigin;
                    p[ia] += static_cast<float>(a) * piece.m_delta[ia];
                    p[ib] += static_cast<float>(b) * piece.m_delta[ib];
                    p[f] += h;
                    const int r = removed(p);
                    const bool full = ray.isFull(h);
                    if (r > 0 && full) {
                        ADD_FAILURE() << "material left inside the tool at " << p.transpose() << " (family " << f << ")";
                        ++failures;
                    } else if (r < 0 && within(p, stockLo, stockHi, -kMargin) && !full) {
                        ADD_FAILURE() << "material removed outside the tool at " << p.transpose() << " (family " << f
                                      << ")";
                        ++failures;
                    }
                }
            }
    }
}

Transform randomPose(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Eigen::Vector3f axis(unit(rng), unit(rng), unit(rng));
    if (axis.norm() < 0.1f) axis = Eigen::Vector3f::UnitZ();
    Transform pose = Transform::Identity();
    pose.linear() = Eigen::AngleAxisf(3.14159265f * unit(rng), axis.normalized()).toRotationMatrix();
    pose.translation() = Eigen::Vector3f(4 * unit(rng), 4 * unit(rng), 5 + 4 * unit(rng));
    return pose;
}

// A stock and a box tool of random half sizes in a workspace.
class CutProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void makeScene(unsigned seed, float maxHalf) {
        rng.seed(seed);
        std::uniform_real_distribution<float> size(0.5f, maxHalf);
        stock = simtest::boxStock(kStockHalf, kStockHalf, kStockHalf, 0.25f).release();
        ASSERT_NE(stock, nullptr);
        half = Eigen::Vector3f(size(rng), size(rng), size(rng));
        tool = new modifier::BoxTool(half[0], half[1], half[2]);
        ws.addPiece(stock);
        ws.addTool(tool);
    }
    void moveTo(const Transform& pose) {
        tool->setTransform(pose);
        ws.performWork();
    }
    // Samples the stock against the box [lo, hi] in the frame of `pose`.
    void expectRemoved(const Transform& pose, const Eigen::Vector3f& lo, const Eigen::Vector3f& hi) {
        const Transform inv = matrix::rigidInverse(pose);
        checkSamples(*stock, [&](const Eigen::Vector3f& p) {
            const Eigen::Vector3f q = inv * p;
            if (within(q, lo, hi, -kMargin)) return 1;
            return within(q, lo, hi, kMargin) ? 0 : -1;
        });
        EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
    }

    std::mt19937 rng;
    modifier::WorkSpace ws{1.0f};
    modifier::WorkPiece* stock = nullptr;
    modifier::BoxTool* tool = nullptr;
    Eigen::Vector3f half;
};

TEST_P(CutProperty, ToolAtAPoseRemovesExactlyItsBody) {
    makeScene(GetParam(), 2.5f);
    const Transform pose = randomPose(rng);
    moveTo(pose);
    expectRemoved(pose, Eigen::Vector3f(-half[0], -half[1], 0), Eigen::Vector3f(half[0], half[1], 2 * half[2]));
}

TEST_P(CutProperty, SweepAlongAToolAxisRemovesTheSweptBox) {
    makeScene(GetParam() + 1000, 2.0f);
    std::uniform_real_distribution<float> travel(-3.0f, 3.0f);
    const Transform start = randomPose(rng);
    const int axis = static_cast<int>(rng() % 3);
    const float m = travel(rng);
    Eigen::Vector3f step = Eigen::Vector3f::Zero();
    step[axis] = m;
    moveTo(start);
    Transform end = start;
    end.translation() = start * step;  // along the tool's own axis
    moveTo(end);

    // In the end pose's frame the start pose's body is shifted by -m on the axis.
    Eigen::Vector3f lo(-half[0], -half[1], 0), hi(half[0], half[1], 2 * half[2]);
    if (m > 0)
        lo[axis] -= m;
    else
        hi[axis] -= m;
    expectRemoved(end, lo, hi);
}

INSTANTIATE_TEST_SUITE_P(RandomPoses, CutProperty, ::testing::Range(1u, 16u));

}  // namespace
