// The point-membership oracle over pure translations, for pieces placed and
// rotated anywhere within 10,000 units of the origin: after a tool of each
// kind cuts at a pose and then moves straight, the material inside what the
// tool swept is gone (or, for kinds that cut only where they stand, inside
// the two poses) and the material clear of it stays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <Eigen/Geometry>

#include "../RevolutionTestUtil.h"
#include "ToolOracle.h"
#include "geometry/J2DLine.h"
#include "../RandomPose.h"
#include "geometry/JParametric.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

namespace {

using Eigen::Vector3f;
using toolcheck::Depth;

Depth boxDepth(float hx, float hy, float hz) {
    return [=](const Vector3f& q) {
        return std::min({hx - std::fabs(q[0]), hy - std::fabs(q[1]), q[2], 2 * hz - q[2]});
    };
}

struct Kind {
    const char* name;
    std::unique_ptr<parametric::JParametric> shape;
    Depth depth;
    Vector3f centre;  // of a ball holding the body, tool frame
    float radius;
    std::vector<Vector3f> sweeps;  // moves (tool axes) swept
    std::vector<Vector3f> jumps;   // moves cut at both ends only
    // The kind sweeps only with its axis along a piece axis (the swept
    // cutters of a tilted tool of revolution are not there).
    bool alignedSweeps = false;
};

std::vector<Kind> kinds() {
    std::vector<Kind> k;
    k.push_back({"box", std::make_unique<parametric::JBox>(1.0f, 1.5f, 1.0f), boxDepth(1.0f, 1.5f, 1.0f),
                 {0, 0, 1}, 2.1f, {{2.5f, 0, 0}, {0, 0, -2.5f}}, {{2.5f, 2.5f, 0}}});
    k.push_back({"cylinder", std::make_unique<parametric::JCylinder>(1.2f, 3.0f), toolcheck::cylinderDepth(1.2f, 3),
                 {0, 0, 1.5f}, 2.0f, {{2.5f, -1.0f, 0}, {0, 0, 2.5f}}, {{2, 0, 2}}});
    k.push_back({"cone", std::make_unique<parametric::JCone>(1.5f, 3.0f), toolcheck::coneDepth(1.5f, 3),
                 {0, 0, 1.5f}, 2.2f, {{0, 2.5f, 0}, {0, 0, -2.5f}}, {{0, 2, 2}}});
    k.push_back({"sphere", std::make_unique<parametric::JSphere>(1.3f), toolcheck::sphereDepth(1.3f),
                 {0, 0, 0}, 1.4f, {{2, 1, -1}}, {}});
    k.push_back({"rhombus", std::make_unique<parametric::JRhombus>(1.5f, 1.0f, 1.0f),
                 toolcheck::rhombusDepth(1.5f, 1.0f, 1.0f), {0, 0, 1}, 2.0f, {}, {{2.5f, 0, 0}}});
    parametric::J2DProfileList square;
    revtest::addLines(square, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}});
    k.push_back({"extrusion", std::make_unique<parametric::JExtrusion>(square, 2.0f), boxDepth(1, 1, 1), {0, 0, 1},
                 1.8f, {}, {{0, 2.5f, 0}}});
    parametric::J2DProfileList mill;
    revtest::cylinder(mill, 1.2f, 3.0f);
    k.push_back({"revolution", std::make_unique<parametric::JRevolution>(mill), toolcheck::cylinderDepth(1.2f, 3),
                 {0, 0, 1.5f}, 2.0f, {{-2.5f, 1.0f, 0}}, {{0, 0, 2.5f}}, true});
    return k;
}

// Far from the origin the poses themselves round by ~1e-3: points closer
// than this to the removed volume's boundary are not judged.
constexpr float kFarMargin = 0.01f;

TEST(FarOracle, PureTranslationsOfEveryKindAnywhere) {
    std::mt19937 rng(10000);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Kind& kind : kinds()) {
        for (int trial = 0; trial < 4; ++trial) {
            for (int swept = 0; swept < 2; ++swept) {
                const std::vector<Vector3f>& moves = swept ? kind.sweeps : kind.jumps;
                for (const Vector3f& move : moves) {
                    SCOPED_TRACE(std::string(kind.name) + (swept ? " sweep" : " jump") + " trial " +
                                 std::to_string(trial));
                    matrix::Transform piecePose = simtest::randomRotation(rng);
                    piecePose.translation() = Vector3f(1e4f * unit(rng), 1e4f * unit(rng), 1e4f * unit(rng));
                    matrix::Transform start = simtest::randomRotation(rng);
                    if (swept && kind.alignedSweeps)
                        start.linear() = Eigen::AngleAxisf(3.14159265f * unit(rng), Vector3f::UnitZ()).toRotationMatrix();
                    start.translation() = Vector3f(1.5f * unit(rng), 1.5f * unit(rng), 5 + 1.5f * unit(rng));
                    matrix::Transform end = start;
                    end.translation() += start.linear() * move;

                    modifier::WorkSpace ws(1.0f);
                    modifier::WorkPiece* stock = simtest::boxStock(5, 5, 5, 0.25f).release();
                    modifier::Tool* tool = modifier::Tool::build(kind.shape.get(), 1.0f).release();
                    ws.addPiece(stock);
                    ws.addTool(tool);
                    stock->setTransform(piecePose);
                    tool->setTransform(piecePose * start);
                    ws.performWork();
                    tool->setTransform(piecePose * end);
                    ws.performWork();

                    toolcheck::Sweep path{kind.depth, start, swept ? Vector3f(start.linear() * move) : Vector3f::Zero(),
                                          kind.centre, kind.radius};
                    toolcheck::Sweep atEnd{kind.depth, end, Vector3f::Zero(), kind.centre, kind.radius};
                    const float outer = kFarMargin + path.slack();
                    simtest::checkSamples(*stock, [&](const Vector3f& p) {
                        const float d = std::max(path(p), atEnd(p));
                        return d > kFarMargin ? 1 : (d < -outer ? -1 : 0);
                    });
                    EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
                }
            }
        }
    }
}

}  // namespace
