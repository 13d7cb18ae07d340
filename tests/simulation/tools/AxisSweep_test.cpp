// The cutter chosen per ray family, how a motion is swept, and the frames
// of the sweeps.
#include <gtest/gtest.h>

#include <cmath>

#include "../SimulationTestUtil.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/BoxCutter.h"

namespace {

using Eigen::Vector3f;
using modifier::AxisMove;
using modifier::Cutter;

TEST(ChooseCutters, PerFamily) {
    modifier::BoxCutter parallel(0, 1, 0, 1, 0, 1), perp(0, 1, 0, 1, 0, 1), skew(0, 1, 0, 1, 0, 1);
    Cutter* const P = &parallel;
    Cutter* const N = &perp;
    Cutter* const S = &skew;
    const float e = 1.52587890625e-05f;
    const float s = std::sqrt(0.5f);
    struct Case {
        Vector3f axis;
        Cutter* want[3];
    };
    const Case cases[] = {
        {{1, 0, 0}, {P, N, N}},
        {{0, -1, 0}, {N, P, N}},
        {{0, 0, 1}, {N, N, P}},
        {{0.5f * e, 0.5f * e, -1}, {N, N, P}},  // within 2^-16 of -z
        {{e, 0, 1}, {S, N, S}},                  // x component at 2^-16: no longer aligned
        {{s, s, 0}, {S, S, N}},
        {{0, s, -s}, {N, S, S}},
        {{0.6f, 0.48f, 0.64f}, {S, S, S}},
    };
    for (const Case& c : cases) {
        Cutter* out[3] = {nullptr, nullptr, nullptr};
        modifier::chooseCutters(out, c.axis, P, N, S);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(out[f], c.want[f]) << "axis " << c.axis.transpose() << " family " << f;
    }
}

TEST(ClassifyAxisMove, SweepsOnlyClearMoves) {
    const float gap = 0.0001f;
    struct Case {
        Vector3f travel;
        AxisMove::Kind kind;
        float lateral;
    };
    const Case cases[] = {
        {{3, 4, 0}, AxisMove::Sideways, 5},
        // A small axial part does not shorten the lateral travel.
        {{0.003f, 0.004f, 0.00009f}, AxisMove::Sideways, 0.005f},
        {{0, 0, 2}, AxisMove::Axial, 0},
        {{0.00005f, 0, -2}, AxisMove::Axial, 0.00005f},
        {{1, 0, 1}, AxisMove::AtPose, 1},
        // Below the gap on every axis, or with no lateral part at all: no
        // direction to sweep across, so the cut is at the current pose.
        {{0, 0, 0.00005f}, AxisMove::AtPose, 0},
        {{0.00004f, 0.00004f, 0.00005f}, AxisMove::AtPose, std::hypot(0.00004f, 0.00004f)},
    };
    for (const Case& c : cases) {
        const AxisMove m = modifier::classifyAxisMove(simtest::translation(c.travel[0], c.travel[1], c.travel[2]), gap);
        EXPECT_EQ(m.kind, c.kind) << c.travel.transpose();
        EXPECT_NEAR(m.lateral, c.lateral, 1e-9f) << c.travel.transpose();
    }
}

TEST(ClassifyAxisMove, NeitherARotationNorAZeroGapSweeps) {
    matrix::Transform turn = simtest::translation(1, 0, 0);
    turn.linear() = Eigen::AngleAxisf(0.001f, Vector3f::UnitZ()).toRotationMatrix();
    EXPECT_EQ(modifier::classifyAxisMove(turn, 0.0001f).kind, AxisMove::AtPose);
    EXPECT_EQ(modifier::classifyAxisMove(simtest::translation(1, 0, 0), 0).kind, AxisMove::AtPose);
    EXPECT_EQ(modifier::classifyAxisMove(simtest::translation(0, 0, 1), 0).kind, AxisMove::AtPose);
    EXPECT_EQ(modifier::classifyAxisMove(simtest::translation(0.00001f, 0, 0), 0.00001f).kind, AxisMove::AtPose);
}

::testing::AssertionResult isRigid(const matrix::Transform& f) {
    const Eigen::Matrix3f R = f.linear();
    if (!(R.transpose() * R).isApprox(Eigen::Matrix3f::Identity(), 1e-6f) || std::fabs(R.determinant() - 1) > 1e-6f)
        return ::testing::AssertionFailure() << "not a rotation:\n" << R;
    if (!f.translation().isZero(0)) return ::testing::AssertionFailure() << "translated";
    return ::testing::AssertionSuccess();
}

TEST(SweepFrames, SidewaysFrameIsRigidWhateverTheTravel) {
    for (const Vector3f& t : {Vector3f(3, 4, 0), Vector3f(0.0002f, 0, 0.00009f), Vector3f(-1e-4f, 1e-4f, 0)}) {
        const matrix::Transform f = modifier::sidewaysFrame(t[0], t[1]);
        EXPECT_TRUE(isRigid(f)) << t.transpose();
        EXPECT_EQ(f.linear().col(0), Vector3f(0, 0, 1));
        // z' points back along the lateral travel.
        EXPECT_TRUE(f.linear().col(2).isApprox(-Vector3f(t[0], t[1], 0).normalized(), 1e-6f));
    }
}

TEST(SweepFrames, AlongTheToolZ) {
    const matrix::Transform f = modifier::sweepFrame(Vector3f(0, 0, 5));
    EXPECT_EQ(f.linear().col(0), Vector3f(1, 0, 0));
    EXPECT_EQ(f.linear().col(1), Vector3f(0, -1, 0));
    EXPECT_EQ(f.linear().col(2), Vector3f(0, 0, -1));
}

TEST(SweepFrames, BallSweepFrameIsRigidAndPointsBack) {
    const Vector3f travels[] = {
        {0, 0, 5}, {1, 0, 2}, {1, 2, 0}, {3, -2, 1}, {-1, 5, 2}, {0.5f, 1, -4},
        // Components below 2^-16 beside others of their size: the frame of
        // the first rows would not be unit without normalising.
        {1e-5f, 2e-5f, 2e-5f}, {2e-5f, 1e-5f, -2e-5f}, {2e-5f, -2e-5f, 1e-5f},
    };
    for (const Vector3f& t : travels) {
        const matrix::Transform f = modifier::sweepFrame(t);
        EXPECT_TRUE(isRigid(f)) << t.transpose();
        EXPECT_TRUE(f.linear().col(2).isApprox(-t.normalized(), 1e-6f)) << t.transpose();
    }
}

}  // namespace
