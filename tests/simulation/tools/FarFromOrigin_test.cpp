// A move along one tool axis is swept wherever the piece and the tool stand:
// a rotated piece placed thousands of units from the origin loses the same
// material as the same sequence run at the origin.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include <Eigen/Geometry>

#include "../RevolutionTestUtil.h"
#include "../SimulationTestUtil.h"
#include "../RandomPose.h"
#include "geometry/JParametric.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Motion.h"
#include "simulation/tools/Tool.h"

namespace {

using Eigen::Vector3f;

// The material left after the tool stands at `start` (piece frame) and then
// moves by `travel` along its own axes, with the piece at `piecePose`. The
// world poses are what a caller holds: the products, rounded to float.
double cutAt(const parametric::JParametric& shape, const matrix::Transform& piecePose, const matrix::Transform& start,
             const Vector3f& travel) {
    modifier::WorkSpace ws(1.0f);
    modifier::WorkPiece* stock = simtest::boxStock(5, 5, 5, 0.25f).release();
    modifier::Tool* tool = modifier::Tool::build(&shape, 1.0f).release();
    ws.addPiece(stock);
    ws.addTool(tool);
    stock->setTransform(piecePose);
    matrix::Transform moved = start;
    moved.translation() += start.linear() * travel;
    tool->setTransform(piecePose * start);
    ws.performWork();
    tool->setTransform(piecePose * moved);
    ws.performWork();
    EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
    return simtest::materialLength(*stock);
}

struct Kind {
    const char* name;
    std::unique_ptr<parametric::JParametric> shape;
    std::vector<Vector3f> moves;  // along the tool's own axes
};

std::vector<Kind> sweptKinds() {
    std::vector<Kind> kinds;
    kinds.push_back({"box", std::make_unique<parametric::JBox>(1.0f, 1.5f, 2.0f), {{3, 0, 0}, {0, -3, 0}, {0, 0, 3}}});
    kinds.push_back({"cylinder", std::make_unique<parametric::JCylinder>(1.5f, 3.0f), {{3, 0, 0}, {0, 0, -3}}});
    kinds.push_back({"cone", std::make_unique<parametric::JCone>(1.5f, 3.0f), {{0, 3, 0}, {0, 0, 3}}});
    kinds.push_back({"sphere", std::make_unique<parametric::JSphere>(1.2f), {{3, 0, 0}}});
    parametric::J2DProfileList profile;
    revtest::ballNose(profile, 1.0f, 2.0f);
    kinds.push_back({"revolution", std::make_unique<parametric::JRevolution>(profile), {{-3, 0, 0}}});
    return kinds;
}

// The fault this guards: the relative poses, computed in single precision,
// gave a move along one tool axis off-axis components above the swept gap
// once the piece stood ~1,500 units from the origin, and only the end pose
// was cut.
TEST(FarFromOrigin, AMoveAlongOneToolAxisIsSweptAnywhere) {
    std::mt19937 rng(1907);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Kind& kind : sweptKinds()) {
        for (const float distance : {1500.0f, 3000.0f, 7500.0f}) {
            for (int trial = 0; trial < 6; ++trial) {
                matrix::Transform piecePose = simtest::randomRotation(rng);
                Vector3f away(unit(rng), unit(rng), unit(rng));
                piecePose.translation() = distance * away.normalized();
                matrix::Transform start = simtest::randomRotation(rng);
                start.translation() = Vector3f(2 * unit(rng), 2 * unit(rng), 5 + 2 * unit(rng));
                matrix::Transform atOrigin = piecePose;
                atOrigin.translation().setZero();
                for (const Vector3f& travel : kind.moves) {
                    const double near = cutAt(*kind.shape, atOrigin, start, travel);
                    const double far = cutAt(*kind.shape, piecePose, start, travel);
                    // Only the end pose cut leaves about a body's worth more.
                    EXPECT_NEAR(far, near, 2e-3 * near)
                        << kind.name << " at " << distance << ", trial " << trial << ", travel " << travel.transpose();
                }
            }
        }
    }
}

// The slack is a few ulps of the magnitude: none at the origin, under the
// 2^-16 travel threshold for coordinates below 16, and it grows with the
// magnitude; a non-finite magnitude leaves no sweep.
TEST(FarFromOrigin, MotionSlackFollowsTheMagnitude) {
    EXPECT_EQ(modifier::motionSlack(0.0f), 0.0f);
    EXPECT_EQ(modifier::motionSlack(std::nanf("")), 0.0f);
    EXPECT_LT(modifier::motionSlack(15.0f), 1.52587890625e-05f);
    const float at1500 = modifier::motionSlack(1500.0f), at7500 = modifier::motionSlack(7500.0f);
    EXPECT_GT(at1500, 2 * (std::nextafter(1500.0f, 1e9f) - 1500.0f));
    EXPECT_GT(at7500, at1500);
    EXPECT_LT(at7500, 0.01f);
    matrix::Transform far = matrix::Transform::Identity();
    far.translation() = Vector3f(3.0f, 0.0f, 0.0f);
    EXPECT_FALSE(modifier::isPureTranslation(far, modifier::motionSlack(INFINITY)));
}

}  // namespace
