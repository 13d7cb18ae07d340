// A cylinder cut along its axis offers the walk the reach of its rows: the
// walk passes over a row of rays along the axis whose x alone puts it
// outside the radius. A ray right on the wall is inside and must still be
// cut, and a start the cutter's own row test keeps must be kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../SimulationTestUtil.h"
#include "simulation/tools/CylinderCutters.h"

namespace {

using Eigen::Vector3f;
using modifier::Dexel;
using modifier::DexelData;
using modifier::RowPiece;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The reach rules out exactly the starts the cutter's row test rules out,
// and is offered only for the steps that test accepts.
TEST(ParallelReach, ReachIsTheRowTest) {
    struct Case {
        float r;
        Vector3f start, step;
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Case> cases = {
        {0.5f, {0.5f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f}},     // right on the wall: inside
        {0.5f, {-0.5f, 2.0f, 1.0f}, {0.0f, 0.5f, 0.0f}},    // on the wall's line, far along y
        {0.5f, {std::nextafter(0.5f, 1.0f), 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},  // just outside
        {0.5f, {std::nextafter(0.5f, 0.0f), 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},  // just inside
        {0.5f, {-0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.5f, {3.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.0f}},
        {0.5f, {3.0f, kInf, 0.0f}, {0.0f, 0.5f, 0.0f}},     // a y that is not finite
        {0.5f, {3.0f, -kInf, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.5f, {3.0f, kNaN, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.5f, {kNaN, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.5f, {kInf, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.5f, {1e30f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},    // x * x overflows
        {0.5f, {3.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.25f}},    // rows that also climb
        {0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},     // a radius of zero
        {0.0f, {tiny, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {0.0f, {1e-20f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},   // x * x underflows to zero
        {4e19f, {1e30f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},   // r * r overflows
        {0.5f, {3.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.0f}},    // steps the test refuses
        {0.5f, {3.0f, 0.0f, 0.0f}, {-0.0f, kInf, 0.0f}},
        {0.5f, {3.0f, 0.0f, 0.0f}, {0.0f, kNaN, 0.0f}},
    };
    for (const Case& c : cases) {
        modifier::CylinderParallelCutter cutter(c.r, 2.0f);
        cutter.setDirection(Vector3f::UnitZ());
        const modifier::AxisReach* reach = cutter.rowReach(c.step);
        const bool refused = c.step[0] != 0.0f || !std::isfinite(c.step[1]);
        EXPECT_EQ(reach == nullptr, refused) << c.start.transpose() << " / " << c.step.transpose();
        if (reach) {
            EXPECT_EQ(reach->misses(c.start), cutter.missesRow(c.start, c.step)) << c.start.transpose();
        }
    }
}

// Rows of five full rays along z, starting on a grid of eighths with radii
// of whole quarters, so that many rows run right along the wall: a row the
// reach rules out is one the cutter leaves as it was, and every row along
// the wall through y = 0 loses material.
TEST(ParallelReach, RowsRuledOutAreLeftAsTheyWere) {
    int onWall = 0;
    for (int q = 1; q <= 4; ++q) {
        const float r = 0.25f * static_cast<float>(q);
        modifier::CylinderParallelCutter cutter(r, 2.0f);
        cutter.setDirection(Vector3f::UnitZ());
        const Vector3f step(0.0f, 0.5f, 0.0f);
        const modifier::AxisReach* reach = cutter.rowReach(step);
        ASSERT_NE(reach, nullptr);
        for (int ix = -12; ix <= 12; ++ix) {
            for (int iy = -4; iy <= 0; ++iy) {
                DexelData rays[5];
                for (DexelData& ray : rays) simtest::fill(ray, {{-10.0f, 10.0f}});
                RowPiece piece;
                piece.start = Vector3f(0.125f * static_cast<float>(ix), 0.25f * static_cast<float>(iy), 0.0f);
                piece.origin = Vector3f::Zero();
                piece.rays = rays;
                piece.count = 5;
                Dexel dexel;
                dexel.direction = Vector3f::UnitZ();
                cutter.cutPieces(dexel, step, Vector3f(0.0f, 1.0f, 0.0f), &piece, 1);
                bool changed = false;
                for (const DexelData& ray : rays)
                    changed |= simtest::intervals(ray) != std::vector<simtest::Interval>{{-10.0f, 10.0f}};
                EXPECT_EQ(changed, piece.result.any) << piece.start.transpose();
                if (reach->misses(piece.start)) {
                    EXPECT_FALSE(changed) << "radius " << r << ", start " << piece.start.transpose();
                }
                // Rows along the wall that pass y = 0.
                if (std::fabs(piece.start[0]) == r && iy % 2 == 0) {
                    ++onWall;
                    EXPECT_TRUE(changed) << "radius " << r << ", start " << piece.start.transpose();
                }
            }
        }
    }
    EXPECT_GT(onWall, 0);
}

}  // namespace
