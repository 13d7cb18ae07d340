// Property tests of the box tool: random poses and sweeps cut into a box
// stock, checked by the shared cut oracle.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "CutOracle.h"
#include "simulation/tools/BoxTool.h"

namespace {

using matrix::Transform;

// A box tool of random half sizes in the oracle's scene.
class CutProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void makeScene(unsigned seed, float maxHalf) {
        rng.seed(seed);
        std::uniform_real_distribution<float> size(0.5f, maxHalf);
        half = Eigen::Vector3f(size(rng), size(rng), size(rng));
        ASSERT_TRUE(scene.make(std::make_unique<modifier::BoxTool>(half[0], half[1], half[2])));
    }

    std::mt19937 rng;
    simtest::CutScene scene;
    Eigen::Vector3f half;
};

TEST_P(CutProperty, ToolAtAPoseRemovesExactlyItsBody) {
    makeScene(GetParam(), 2.5f);
    const Transform pose = simtest::randomPose(rng);
    scene.moveTo(pose);
    scene.expectRemoved(pose, simtest::boxBody(Eigen::Vector3f(-half[0], -half[1], 0),
                                               Eigen::Vector3f(half[0], half[1], 2 * half[2])));
}

TEST_P(CutProperty, SweepAlongAToolAxisRemovesTheSweptBox) {
    makeScene(GetParam() + 1000, 2.0f);
    std::uniform_real_distribution<float> travel(-3.0f, 3.0f);
    const Transform start = simtest::randomPose(rng);
    const int axis = static_cast<int>(rng() % 3);
    const float m = travel(rng);
    Eigen::Vector3f step = Eigen::Vector3f::Zero();
    step[axis] = m;
    scene.moveTo(start);
    Transform end = start;
    end.translation() = start * step;  // along the tool's own axis
    scene.moveTo(end);

    // In the end pose's frame the start pose's body is shifted by -m on the axis.
    Eigen::Vector3f lo(-half[0], -half[1], 0), hi(half[0], half[1], 2 * half[2]);
    if (m > 0)
        lo[axis] -= m;
    else
        hi[axis] -= m;
    scene.expectRemoved(end, simtest::boxBody(lo, hi));
}

INSTANTIATE_TEST_SUITE_P(RandomPoses, CutProperty, ::testing::Range(1u, 16u));

}  // namespace
