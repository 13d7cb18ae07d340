// What a step works out before it cuts: the slack of a motion's rounding,
// and the cutters a cylinder hands out for its axis, kept from the last
// step while the axis keeps its bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/CylinderCutters.h"
#include "simulation/tools/Motion.h"

namespace {

using Eigen::Vector3f;
using modifier::motionSlack;

// Eight ulps of the magnitude, the ulp being the gap to the next float up.
TEST(StepSetup, MotionSlackIsEightUlpsOfTheMagnitude) {
    const float lim = std::numeric_limits<float>::max();
    const std::vector<float> magnitudes = {
        1.0f, 0.75f, 3.0f, 64.0f, 100.0f, 1e-3f, 1e6f, 16777216.0f, 3e38f, lim, std::nextafter(lim, 0.0f),
        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 1e-40f};
    for (float m : magnitudes)
        EXPECT_EQ(motionSlack(m), 8.0f * (std::nextafter(m, INFINITY) - m)) << m;
    EXPECT_EQ(motionSlack(0.0f), 0.0f);
    EXPECT_EQ(motionSlack(-0.0f), 0.0f);
    EXPECT_EQ(motionSlack(-1.0f), 0.0f);
    EXPECT_EQ(motionSlack(NAN), 0.0f);
    EXPECT_EQ(motionSlack(INFINITY), INFINITY);
}

// A set hands out what chooseCutters picks for each axis, over a run of
// fills whose axis changes now and then, and a copy of a set its own
// cutters.
TEST(StepSetup, CylinderSetHandsOutTheCuttersOfItsAxis) {
    const float e = 1.0f / 65536.0f;
    const std::vector<Vector3f> axes = {
        Vector3f::UnitZ(), Vector3f::UnitZ(), -Vector3f::UnitZ(), Vector3f::UnitX(), Vector3f::UnitX(),
        Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.6f, 0.8f, 0.0f), Vector3f(0.6f, 0.0f, 0.8f),
        Vector3f(0.0f, 0.6f, 0.8f), Vector3f(e / 2, 0.0f, 1.0f), Vector3f(e * 2, 0.0f, 1.0f),
        Vector3f(-0.0f, 0.0f, 1.0f), Vector3f::UnitZ(), Vector3f(0.0f, 0.0f, -0.0f),
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(NAN, 0.0f, 1.0f), Vector3f::UnitZ(),
    };
    modifier::CylinderCutterSet set(1.0f, 2.0f);
    for (std::size_t n = 0; n < axes.size(); ++n) {
        modifier::Cutter* out[3];
        modifier::Cutter* expected[3];
        set.fill(out, axes[n], 0.25f, 1.5f);
        modifier::chooseCutters(expected, axes[n], &set.parallel, &set.perpendicular, &set.skew);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(out[f], expected[f]) << "fill " << n << ", family " << f;
        EXPECT_EQ(set.perpendicular.bottom, 0.25f);
        EXPECT_EQ(set.skew.height, 1.5f);

        modifier::CylinderCutterSet copy = set;
        modifier::Cutter* fromCopy[3];
        copy.fill(fromCopy, axes[n], 0.0f, 2.0f);
        modifier::chooseCutters(expected, axes[n], &copy.parallel, &copy.perpendicular, &copy.skew);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(fromCopy[f], expected[f]) << "copy, fill " << n << ", family " << f;
    }
}

// A motion is a pure translation when every entry of its linear part lies
// within 2^-16 of the identity's and it travels farther than 2^-16 plus the
// slack: each of the nine entries off by a gap just under, at, and over it,
// or not a number.
TEST(StepSetup, PureTranslationLooksAtEveryEntry) {
    const float e = 1.0f / 65536.0f;
    const std::vector<float> offsets = {0.0f, e / 2, std::nextafter(e, 0.0f), e, -e, 2 * e, NAN, -0.0f};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (float off : offsets) {
                matrix::Transform m = matrix::Transform::Identity();
                m.translation() = Vector3f(0.5f, -0.25f, 0.125f);
                m.matrix()(r, c) += off;
                const bool within = std::fabs(m.matrix()(r, c) - (r == c ? 1.0f : 0.0f)) < e;
                EXPECT_EQ(modifier::isPureTranslation(m), within) << "entry " << r << " " << c << ", off " << off;
            }
        }
    }
    matrix::Transform still = matrix::Transform::Identity();
    still.translation() = Vector3f(e / 2, 0.0f, 0.0f);
    EXPECT_FALSE(modifier::isPureTranslation(still));
    still.translation() = Vector3f(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(modifier::isPureTranslation(still));
    EXPECT_FALSE(modifier::isPureTranslation(still, 0.5f));
}

// The lateral travel of a sweep is std::hypot of the travel across the axis.
TEST(StepSetup, LateralTravelIsTheHypotenuse) {
    const std::vector<Vector3f> travels = {
        {3.0f, 4.0f, 0.0f},   {0.1f, 0.2f, 0.0f},    {1e-3f, -7e-4f, 0.0f}, {-2.5f, 0.0f, 0.0f},
        {1e19f, 1e19f, 0.0f}, {3e38f, 3e38f, 0.0f},  {2e-4f, 1e-4f, 0.0f},   {0.7f, 0.3f, 1e-9f},
        {0.0f, 0.0f, 2.0f},   {0.33f, 0.77f, 0.0f},
    };
    for (const Vector3f& t : travels) {
        matrix::Transform m = matrix::Transform::Identity();
        m.translation() = t;
        const modifier::AxisMove move = modifier::classifyAxisMove(m, 1.0f / 65536.0f);
        EXPECT_EQ(move.lateral, std::hypot(t[0], t[1])) << t.transpose();
    }
}

}  // namespace
