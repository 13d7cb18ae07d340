#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "RowWalkCheck.h"
#include "SimulationTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/tools/BoxCutter.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/WorkSpace.h"

namespace {

using matrix::Transform;
using modifier::BoxCutter;
using modifier::BoxTool;
using modifier::Dexel;
using modifier::DexelData;
using modifier::DexelSegment;
using simtest::Interval;
using simtest::intervals;
using simtest::translation;

using simtest::CutterRay;

TEST(BoxCutter, RayAlongZEntersAtTheBottomAndLeavesAtTheTop) {
    BoxCutter cutter(-1, 1, -1, 1, 0, 2);
    CutterRay up;
    cutter.setDirection(Eigen::Vector3f(0, 0, 1));
    ASSERT_TRUE(cutter.cut(up.cursor, Eigen::Vector3f(0, 0, -5)));
    EXPECT_EQ(intervals(up.data), (std::vector<Interval>{{-100, 5}, {7, 100}}));
    EXPECT_EQ(up.data.getSegment(0)->m_upper.normal, Eigen::Vector3f(0, 0, 1));
    EXPECT_EQ(up.data.getSegment(1)->m_lower.normal, Eigen::Vector3f(0, 0, -1));

    CutterRay down;
    cutter.setDirection(Eigen::Vector3f(0, 0, -1));
    ASSERT_TRUE(cutter.cut(down.cursor, Eigen::Vector3f(0, 0, 10)));
    EXPECT_EQ(intervals(down.data), (std::vector<Interval>{{-100, 8}, {10, 100}}));
    EXPECT_EQ(down.data.getSegment(0)->m_upper.normal, Eigen::Vector3f(0, 0, -1));
    EXPECT_EQ(down.data.getSegment(1)->m_lower.normal, Eigen::Vector3f(0, 0, 1));
}

TEST(BoxCutter, ParallelRaysAreInsideUpToTheFaces) {
    BoxCutter cutter(-1, 1, -1, 1, 0, 2);
    cutter.setDirection(Eigen::Vector3f(0, 0, 1));
    CutterRay onFace, beyond;
    EXPECT_TRUE(cutter.cut(onFace.cursor, Eigen::Vector3f(1, 0, -5)));
    EXPECT_FALSE(cutter.cut(beyond.cursor, Eigen::Vector3f(std::nextafter(1.0f, 2.0f), 0, -5)));
    EXPECT_EQ(intervals(beyond.data), (std::vector<Interval>{{-100, 100}}));
}

TEST(BoxCutter, RowWalkCutsAsRayByRay) {
    BoxCutter cutter(-2, 2, -2, 2, 0.5f, 10);
    rowtest::expectRowWalksAsRays(cutter, 2);
    // Rows along x of rays across x, as a sideways sweep's box sees the
    // rays across the tool axis; one from a negative zero.
    const Eigen::Vector3f across(0, 0.6f, 0.8f);
    rowtest::expectRowWalkAsRays(cutter, across, {-3, 0.1f, 1}, {0.7f, 0, 0});
    rowtest::expectRowWalkAsRays(cutter, across, {-3, -0.0f, 1}, {0.7f, 0, 0});
    rowtest::expectRowWalkAsRays(cutter, -across, {4, 0.1f, 3}, {-0.7f, 0, 0});
}

TEST(BoxCutter, OnlyWhatLiesAheadOfTheStartCounts) {
    BoxCutter cutter(-1, 1, -1, 1, 0, 2);
    cutter.setDirection(Eigen::Vector3f(0, 0, 1));
    CutterRay behind, inside;
    EXPECT_FALSE(cutter.cut(behind.cursor, Eigen::Vector3f(0, 0, 5)));  // box at t in [-5, -3]
    EXPECT_TRUE(cutter.cut(inside.cursor, Eigen::Vector3f(0, 0, 1)));   // starts inside: [-1, 1]
    EXPECT_EQ(intervals(inside.data), (std::vector<Interval>{{-100, -1}, {1, 100}}));
}

TEST(BoxCutter, TiedSlabsKeepTheFirstAxisAsFace) {
    BoxCutter cutter(-1, 1, -1, 1, 0, 2);
    const float s = std::sqrt(0.5f);
    cutter.setDirection(Eigen::Vector3f(s, s, 0));
    CutterRay diagonal;
    ASSERT_TRUE(cutter.cut(diagonal.cursor, Eigen::Vector3f(-3, -3, 1)));
    EXPECT_EQ(diagonal.data.getSegment(0)->m_upper.normal, Eigen::Vector3f(1, 0, 0));
    EXPECT_EQ(diagonal.data.getSegment(1)->m_lower.normal, Eigen::Vector3f(-1, 0, 0));
}

TEST(BoxCutter, SlabStep) {
    unsigned char faces[2] = {9, 9};
    float interval[2] = {-1e30f, 1e30f};
    EXPECT_FALSE(modifier::getT(0, 2, -5, 1, 2, faces, interval));
    EXPECT_EQ(interval[0], 5.0f);
    EXPECT_EQ(interval[1], 7.0f);
    EXPECT_EQ(faces[0], 2);
    EXPECT_EQ(faces[1], 2);
    // A second slab that does not narrow the interval leaves the faces.
    EXPECT_FALSE(modifier::getT(-10, 10, 0, 1, 0, faces, interval));
    EXPECT_EQ(faces[0], 2);
    // Disjoint: rejected, interval unchanged.
    EXPECT_TRUE(modifier::getT(20, 30, 0, 1, 1, faces, interval));
    EXPECT_EQ(interval[0], 5.0f);
    EXPECT_EQ(interval[1], 7.0f);
}

TEST(BoxTool, BuiltFromABoxShape) {
    parametric::JBox shape(1, 2, 3);
    std::unique_ptr<modifier::Tool> tool = modifier::Tool::build(&shape, 0.1f);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->obb.semiExt, shape.obb->semiExt);
    EXPECT_EQ(tool->obb.orCenter, shape.obb->orCenter);
    EXPECT_EQ(tool->obb.center, shape.obb->center);
    const auto& box = static_cast<const BoxTool&>(*tool);
    EXPECT_EQ(box.fullHeight, 6.0f);
    EXPECT_EQ(box.tenthZ, static_cast<float>(0.1 * 3.0));
    EXPECT_EQ(modifier::Tool::build(nullptr, 0.1f), nullptr);
}

// Which part of the tool a motion cuts: the cutter's bounds after the cut.
TEST(BoxTool, MotionChoosesTheSlab) {
    auto piece = simtest::boxStock(10, 10, 10, 1);
    ASSERT_NE(piece, nullptr);
    Transform turned = translation(0.5f, 0, 0);  // 0.3 degree about z: not a pure translation
    turned.linear() = Eigen::AngleAxisf(0.3f * 3.14159265f / 180.0f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
    ASSERT_LT(std::fabs(turned.linear()(0, 0) - 1.0f), 1.52587890625e-05f);
    struct Case {
        const char* what;
        Transform motion;
        float gap;
        float bounds[6];
    };
    const Case cases[] = {
        {"+x", translation(0.5f, 0, 0), 0.0001f, {0.4f, 1, -1, 1, 0, 2}},
        {"-x", translation(-0.5f, 0, 0), 0.0001f, {-1, -0.4f, -1, 1, 0, 2}},
        {"+y", translation(0, 0.2f, 0), 0.0001f, {-1, 1, 0.7f, 1, 0, 2}},
        {"-z", translation(0, 0, -0.3f), 0.0001f, {-1, 1, -1, 1, 0, 0.4f}},
        {"+z", translation(0, 0, 0.3f), 0.0001f, {-1, 1, -1, 1, 1.6f, 2}},
        {"far +x", translation(3, 0, 0), 0.0001f, {-2.1f, 1, -1, 1, 0, 2}},
        {"oblique", translation(0.5f, 0.5f, 0), 0.0001f, {-1, 1, -1, 1, 0, 2}},
        {"identity", Transform::Identity(), 0.0001f, {-1, 1, -1, 1, 0, 2}},
        {"below the gap", translation(0.00005f, 0.00005f, 0), 0.0001f, {-1, 1, -1, 1, 0, 2}},
        {"below the gap, z", translation(0, 0, 0.00005f), 0.0001f, {-1, 1, -1, 1, 0, 2}},
        {"small turn", turned, 0.0001f, {-1, 1, -1, 1, 0, 2}},
        {"gap 0", translation(0.5f, 0, 0), 0.0f, {-1, 1, -1, 1, 0, 2}},
    };
    for (const Case& k : cases) {
        BoxTool tool(1, 1, 1);
        tool.sweptGap = k.gap;
        tool.cutter.setBounds(7, 7, 7, 7, 7, 7);  // whatever an earlier cut left
        tool.cut(*piece, translation(0, 0, 5), k.motion);
        const float got[6] = {tool.cutter.xmin, tool.cutter.xmax, tool.cutter.ymin,
                              tool.cutter.ymax, tool.cutter.zmin, tool.cutter.zmax};
        for (int b = 0; b < 6; ++b) EXPECT_FLOAT_EQ(got[b], k.bounds[b]) << k.what << " bound " << b;
    }
}

// ---- cutting a box stock through a workspace ----

class BoxCutting : public ::testing::Test {
protected:
    void SetUp() override {
        stock = simtest::boxStock(10, 10, 10, 1).release();  // z from 0 to 20, spacing s
        ASSERT_NE(stock, nullptr);
        parametric::JBox shape(2, 2, 2);  // tool: |x|, |y| <= 2, 0 <= z <= 4
        tool = static_cast<BoxTool*>(modifier::Tool::build(&shape, 1.0f).release());
        tool->setColor(geom::COLOR_RED);
        ws.addPiece(stock);
        ws.addTool(tool);
    }
    // The heights, along a ray of family f, of piece coordinate v on that axis.
    float height(int f, float v) const { return v - stock->gridOrigin[f]; }
    // Lattice index range [first, last] whose positions on `axis` lie in [lo, hi].
    std::pair<std::size_t, std::size_t> inside(int axis, float lo, float hi) const {
        std::size_t first = 0, last = 0;
        bool any = false;
        for (std::size_t i = 0; i < stock->counts[axis]; ++i) {
            const float p = stock->gridOrigin[axis] + static_cast<float>(i) * s;
            if (p >= lo && p <= hi) {
                if (!any) first = i;
                last = i;
                any = true;
            }
        }
        return {first, last};
    }
    void expectToolFace(const modifier::DexelNode& n, int f, float v, const Eigen::Vector3f& normal, float tol = 2e-6f) {
        EXPECT_NEAR(n.height, height(f, v), tol);
        EXPECT_EQ(n.normal, normal);
        EXPECT_NEAR(n.d, -(n.height * normal[f]), 2e-6f) << "offset of a face across the ray";
        EXPECT_EQ(n.color, std::optional<modifier::ColorId>(255));
    }

    modifier::WorkSpace ws{1.0f};
    modifier::WorkPiece* stock = nullptr;
    BoxTool* tool = nullptr;
    const float s = 20.0f / 22.1f;
};

// Made at the identity and placed above the stock's floor: one step removes
// the tool's body at that pose and nothing between the identity and it.
TEST_F(BoxCutting, AToolPlacedAfterCreationCutsOnlyItsBody) {
    tool->setTransform(translation(0, 0, 15));
    ASSERT_TRUE(ws.performWork());
    const auto xs = inside(0, -2, 2), ys = inside(1, -2, 2);
    ASSERT_EQ(xs.first, 10u);  // -10.8597 + 10 s = -1.81 ... -10.8597 + 14 s = 1.81
    ASSERT_EQ(xs.second, 14u);
    for (std::size_t ix = 0; ix < 25; ++ix) {
        for (std::size_t iy = 0; iy < 25; ++iy) {
            const DexelData& z = simtest::ray(*stock, 2, ix, iy);
            const bool under = ix >= xs.first && ix <= xs.second && iy >= ys.first && iy <= ys.second;
            if (ix == 0 || iy == 0 || ix == 24 || iy == 24) continue;
            if (!under) {
                EXPECT_EQ(z.size(), 1u) << ix << " " << iy;
                continue;
            }
            ASSERT_EQ(z.size(), 2u) << ix << " " << iy;
            // Material stays below z = 15 (no phantom slot down to the identity pose).
            EXPECT_FLOAT_EQ(z.getSegment(0)->m_lower.height, 0.95f * s);
            expectToolFace(z.getSegment(0)->m_upper, 2, 15, Eigen::Vector3f(0, 0, 1));
            expectToolFace(z.getSegment(1)->m_lower, 2, 19, Eigen::Vector3f(0, 0, -1));
        }
    }
    // An X ray through the tool: cut from x = -2 to 2.
    const auto zs = inside(2, 15, 19);
    const DexelData& x = simtest::ray(*stock, 0, 12, zs.first);
    ASSERT_EQ(x.size(), 2u);
    expectToolFace(x.getSegment(0)->m_upper, 0, -2, Eigen::Vector3f(1, 0, 0));
    expectToolFace(x.getSegment(1)->m_lower, 0, 2, Eigen::Vector3f(-1, 0, 0));
    EXPECT_EQ(simtest::ray(*stock, 0, 12, zs.first - 1).size(), 1u);
    EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
}

TEST_F(BoxCutting, APlainCutFlagsOnlyTheCellsItChanged) {
    tool->setTransform(translation(0, 0, 15));
    simtest::clearDirty(*stock);
    ws.performWork();
    // x, y in [-2, 2]: lattice 10..14, cell 1; z in [15, 19]: lattice 18..21 and
    // the whole z window of the Z family, cell 2.
    EXPECT_EQ(simtest::dirtyCells(*stock), (std::vector<std::size_t>{simtest::cellIndex(*stock, 1, 1, 2)}));
    EXPECT_EQ(stock->getMemoryUsage(), 219504u + 88u * (25 + 5 * 4 + 5 * 4));
}

// A sweep along one of the tool's axes: the slab at the leading face joins
// the previous cut. Each case gives the cutter's bounds after the sweep, an
// X ray (y index 12, the first z index in xRayZ) with the x of the tool
// faces it ends at, and a Z ray (y index 12, the first x index in zRayX)
// with the z of its tool faces.
TEST_F(BoxCutting, SweepsAlongEachToolAxis) {
    Transform turned = translation(0, 0, 15);  // 90 degrees about z
    turned.linear() << 0, -1, 0,  //
        1, 0, 0,                  //
        0, 0, 1;
    Transform turnedAhead = turned;
    turnedAhead.translation() = Eigen::Vector3f(1, 0, 15);
    struct Case {
        const char* what;
        Transform start, end;
        float bounds[6];
        float xRayZ[2], xFaces[2];
        float zRayX[2], zFaces[2];  // zRayX empty: no Z ray checked
        float tol;
    };
    const Case cases[] = {
        // The X rays lose everything from the old back face to the new front
        // face; Z rays newly under the tool (x in (2, 3]) are cut over its height.
        {"along x", translation(0, 0, 15), translation(1, 0, 15), {2 - (1 + 0.2f), 2, -2, 2, 0, 4},
         {15, 19}, {-2, 3}, {2.0001f, 3}, {15, 19}, 2e-6f},
        // A plunge: the slab at the bottom face.
        {"along z", translation(0, 0, 15), translation(0, 0, 14), {-2, 2, -2, 2, 0, 1 + 0.2f},
         {14, 15}, {-2, 2}, {-0.1f, 0.1f}, {14, 19}, 2e-6f},
        // Turned, moving along piece x, the tool travels along its own -y
        // axis: it sweeps the slab at its -y face, which faces piece +x.
        {"along -y of a turned tool", turned, turnedAhead, {-2, 2, -2, -2 + (1 + 0.2f), 0, 4},
         {15, 19}, {-2, 3}, {1, 0}, {0, 0}, 4e-6f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ws.clear();  // a fresh stock and tool for each case
        SetUp();
        tool->setTransform(k.start);
        ws.performWork();
        tool->setTransform(k.end);
        ws.performWork();
        const float got[6] = {tool->cutter.xmin, tool->cutter.xmax, tool->cutter.ymin,
                              tool->cutter.ymax, tool->cutter.zmin, tool->cutter.zmax};
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], k.bounds[i]) << "bound " << i;
        const DexelData& x = simtest::ray(*stock, 0, 12, inside(2, k.xRayZ[0], k.xRayZ[1]).first);
        ASSERT_EQ(x.size(), 2u);
        expectToolFace(x.getSegment(0)->m_upper, 0, k.xFaces[0], Eigen::Vector3f(1, 0, 0), k.tol);
        expectToolFace(x.getSegment(1)->m_lower, 0, k.xFaces[1], Eigen::Vector3f(-1, 0, 0), k.tol);
        if (k.zRayX[0] <= k.zRayX[1]) {
            const auto column = inside(0, k.zRayX[0], k.zRayX[1]);
            ASSERT_EQ(column.first, column.second);
            const DexelData& z = simtest::ray(*stock, 2, column.first, 12);
            ASSERT_EQ(z.size(), 2u);
            expectToolFace(z.getSegment(0)->m_upper, 2, k.zFaces[0], Eigen::Vector3f(0, 0, 1));
            expectToolFace(z.getSegment(1)->m_lower, 2, k.zFaces[1], Eigen::Vector3f(0, 0, -1));
        }
        EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
    }
}

// Steps below the swept gap cut the tool's whole body each time, so its
// leading side is cut as it creeps forward.
TEST_F(BoxCutting, CreepingBelowTheGapStillCutsTheBody) {
    tool->setTransform(translation(0, 0, 15));
    ws.performWork();
    tool->setTransform(translation(0.00005f, 0.00005f, 15));
    ws.performWork();
    EXPECT_FLOAT_EQ(tool->cutter.xmin, -2);
    EXPECT_FLOAT_EQ(tool->cutter.zmax, 4);
}

TEST_F(BoxCutting, NonFiniteOrFarPosesCutNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t before = stock->getMemoryUsage();
    simtest::clearDirty(*stock);
    // Far poses alternate with NaN ones, so no step is a sweep through the stock.
    for (float v : {nan, 1e30f, nan, -3e38f, nan}) {
        tool->setTransform(translation(0, v, 10));
        ws.performWork();
    }
    Transform t = translation(0, 0, 10);
    t.linear()(1, 2) = nan;
    tool->setTransform(t);
    ws.performWork();
    EXPECT_EQ(stock->getMemoryUsage(), before);
    EXPECT_TRUE(simtest::dirtyCells(*stock).empty());
}

// A wildly scaled (not rigid) pose reaches far past the lattice: the window
// is clamped to it, and the rays stay sound.
TEST_F(BoxCutting, HugePoseEntriesAreClampedToTheLattice) {
    for (float v : {1e30f, -1e30f, 3e38f}) {
        Transform t = translation(0, 0, 10);
        t.linear()(0, 0) = v;
        tool->setTransform(t);
        ws.performWork();
    }
    EXPECT_TRUE(simtest::piecesRaysAreSound(*stock));
}

}  // namespace
