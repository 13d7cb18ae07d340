// The four tool kinds as the factory makes them: their boxes, their
// refusal of unusable sizes, their stocks, and how each treats a motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "LogCapture.h"
#include "ToolOracle.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/ConeTool.h"
#include "simulation/tools/CylinderTool.h"
#include "simulation/tools/RhombusTool.h"
#include "simulation/tools/SphereTool.h"
#include "simulation/tools/Tool.h"
#include "geometry/Color.h"

namespace {

using Eigen::Vector3f;
using testlog::captureLog;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ToolKinds, BoxesFromTheSizes) {
    struct Case {
        std::unique_ptr<parametric::JParametric> shape;
        Vector3f centre, half;
    };
    Case cases[4];
    cases[0] = {std::make_unique<parametric::JCylinder>(2, 10), {0, 0, 5}, {2, 2, 5}};
    cases[1] = {std::make_unique<parametric::JCone>(3, 9), {0, 0, 4.5f}, {3, 3, 4.5f}};
    cases[2] = {std::make_unique<parametric::JSphere>(4), {0, 0, 0}, {4, 4, 4}};
    cases[3] = {std::make_unique<parametric::JRhombus>(5, 6, 7), {0, 0, 7}, {5, 6, 7}};
    for (const Case& c : cases) {
        std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(c.shape.get(), 1.0f));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->obb.orCenter, c.centre);
        EXPECT_EQ(tool->obb.semiExt, c.half);
        EXPECT_EQ(tool->sweptGap, 0.0001f);
        EXPECT_TRUE(tool->active);
        EXPECT_EQ(tool->colorId, 0u);
    }
}

// Sizes that are zero, negative, not finite, or whose squares leave the
// float range make neither a tool nor a stock, and say why.
TEST(ToolKinds, UnusableSizesMakeNoToolAndNoStock) {
    std::unique_ptr<parametric::JParametric> shapes[] = {
        std::make_unique<parametric::JCone>(2, 0),          std::make_unique<parametric::JCone>(0, 2),
        std::make_unique<parametric::JCone>(1e30f, 1),      std::make_unique<parametric::JSphere>(0),
        std::make_unique<parametric::JSphere>(kNaN),        std::make_unique<parametric::JSphere>(-1),
        std::make_unique<parametric::JRhombus>(0, 0, 1),    std::make_unique<parametric::JRhombus>(1, 1, kNaN),
        std::make_unique<parametric::JRhombus>(1, -1, 1),   std::make_unique<parametric::JCylinder>(-1, 2),
        std::make_unique<parametric::JCylinder>(1, kInf),   std::make_unique<parametric::JCylinder>(1e-30f, 1),
    };
    for (const auto& shape : shapes) {
        std::unique_ptr<modifier::Tool> tool;
        const std::string out = captureLog([&] { tool = modifier::Tool::build(shape.get(), 1.0f); });
        EXPECT_EQ(tool, nullptr) << shape->obb->semiExt.transpose();
        EXPECT_NE(out.find("unusable size"), std::string::npos) << out;
        std::unique_ptr<modifier::WorkPiece> piece;
        captureLog([&] { piece = modifier::WorkPiece::build(shape.get(), Vector3f(0.5f, 0.5f, 0.5f)); });
        EXPECT_EQ(piece, nullptr) << shape->obb->semiExt.transpose();
    }
}

// A stock of each kind holds the shape's material and nothing else; its
// faces lie on the shape's surface.
TEST(ToolKinds, StocksOfEveryKind) {
    struct Case {
        std::unique_ptr<parametric::JParametric> shape;
        toolcheck::Depth depth;
    };
    Case cases[4];
    cases[0] = {std::make_unique<parametric::JCylinder>(2, 5), toolcheck::cylinderDepth(2, 5)};
    cases[1] = {std::make_unique<parametric::JCone>(2.5f, 4), toolcheck::coneDepth(2.5f, 4)};
    cases[2] = {std::make_unique<parametric::JSphere>(2.2f), toolcheck::sphereDepth(2.2f)};
    cases[3] = {std::make_unique<parametric::JRhombus>(3, 1.5f, 1), toolcheck::rhombusDepth(3, 1.5f, 1)};
    for (const Case& c : cases) {
        std::unique_ptr<modifier::WorkPiece> piece;
        captureLog([&] { piece = modifier::WorkPiece::build(c.shape.get(), Vector3f(0.2f, 0.2f, 0.2f)); });
        ASSERT_NE(piece, nullptr);
        // Everything outside the shape counts as removed.
        const toolcheck::Depth outside = [&](const Vector3f& p) { return -c.depth(p); };
        simtest::checkSamples(*piece, [&](const Vector3f& p) {
            const float d = outside(p);
            return d > 1e-3f ? 1 : (d < -1e-3f ? -1 : 0);
        });
        EXPECT_TRUE(toolcheck::nodesOnSurface(*piece, 0, outside, 1e-3f));
    }
}

// A creep along the axis shorter than the gap has no lateral direction to
// sweep across: it is cut at the current pose, and no degenerate frame
// brings a non-finite value into the model.
TEST(ToolKinds, ACreepBelowTheGapIsCutAtThePose) {
    for (const bool cone : {false, true}) {
        simtest::CutScene scene;
        std::unique_ptr<modifier::Tool> tool;
        if (cone)
            tool = std::make_unique<modifier::ConeTool>(1.5f, 3);
        else
            tool = std::make_unique<modifier::CylinderTool>(1.5f, 3);
        tool->setColor(geom::COLOR_RED);
        ASSERT_TRUE(scene.make(std::move(tool)));
        matrix::Transform pose = simtest::translation(0.3f, -0.2f, 4);
        pose.linear() = Eigen::AngleAxisf(0.7f, Vector3f(1, 2, 0.5f).normalized()).toRotationMatrix();
        scene.moveTo(pose);
        for (const Vector3f& creep : {Vector3f(0, 0, 0.00005f), Vector3f(0.00003f, -0.00004f, 0.00002f)}) {
            matrix::Transform next = pose;
            next.translation() += pose.linear() * creep;
            scene.moveTo(next);
            const toolcheck::Depth body = cone ? toolcheck::coneDepth(1.5f, 3) : toolcheck::cylinderDepth(1.5f, 3);
            const toolcheck::Sweep removed{body, next, Vector3f::Zero(), Vector3f(0, 0, 1.5f), 4};
            toolcheck::checkRemoved(*scene.stock, removed);
            EXPECT_TRUE(toolcheck::nodesOnSurface(*scene.stock, scene.tool->colorId, removed, 2e-3f));
            pose = next;
        }
    }
}

}  // namespace
