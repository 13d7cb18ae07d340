/*
 * Checks two classifiers of a motion against tables of cases: whether it is a travel without any
 * turn, and which single axis it runs along. The expectations are non-fatal, so one failing row
 * does not hide the rest.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "SimulationTestUtil.h"
#include "simulation/tools/Motion.h"

namespace {

using matrix::Transform;
using simtest::translation;

TEST(Motion, PureTranslationHasNoTurnAndATravel) {
    Transform turned = translation(0.5f, 0, 0);  // 0.3 degree about z
    // The turn leaves the diagonal within about 1.4e-5 of 1, while the off-diagonal terms reach
    // about 0.0052.
    turned.linear() = Eigen::AngleAxisf(0.3f * 3.14159265f / 180.0f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
    const struct {
        const char* what;
        Transform motion;
        bool pure;
    } cases[] = {
        {"along x", translation(0.5f, 0, 0), true},
        {"oblique", translation(-0.1f, 0.2f, 0.3f), true},
        {"travel just above 2^-16", translation(0, 0, 1.6e-5f), true},
        {"travel below 2^-16", translation(0, 0, 1.5e-5f), false},
        {"identity", Transform::Identity(), false},
        {"small turn", turned, false},
    };
    for (const auto& k : cases) EXPECT_EQ(modifier::isPureTranslation(k.motion), k.pure) << k.what;
}

// Magnitudes are compared, so -0.2 in y gives axis 1. The result is -1 both when no component
// reaches the gap and when several do, as with gap 0, which even zero components reach.
TEST(Motion, SweepAxisIsTheOnlyComponentAtTheGap) {
    const struct {
        Eigen::Vector3f m;
        float gap;
        int axis;
    } cases[] = {
        {{0.5f, 0, 0}, 0.0001f, 0},
        {{0, -0.2f, 0}, 0.0001f, 1},
        {{0, 0, 0.3f}, 0.0001f, 2},
        {{0.0001f, 0, 0}, 0.0001f, 0},          // at the gap counts
        {{0.5f, 0.00005f, 0}, 0.0001f, 0},      // below the gap does not
        {{0.5f, 0.5f, 0}, 0.0001f, -1},
        {{0, 0.5f, 0.5f}, 0.0001f, -1},
        {{0.5f, 0, 0.5f}, 0.0001f, -1},
        {{0.00005f, 0.00005f, 0}, 0.0001f, -1},
        {{0.5f, 0, 0}, 0.0f, -1},               // gap 0: every component counts
    };
    for (const auto& k : cases)
        EXPECT_EQ(modifier::sweepAxis(k.m, k.gap), k.axis) << k.m.transpose() << " gap " << k.gap;
}

}  // namespace
