// The walk passes over rows whose pieces all start out of a cutter's reach
// without handing them to the cutter: a piece cut that way must hold the
// same nodes and flag the same cells as one whose cutter offers no reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../RandomPose.h"
#include "../RowWalkCheck.h"
#include "../SimulationTestUtil.h"
#include "geometry/JOBB.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/CylinderCutters.h"

namespace {

using Eigen::Vector3f;
using modifier::Cutter;
using modifier::Dexel;
using modifier::DexelData;
using modifier::RowCut;
using modifier::RowPiece;

// Hands everything to `inner` but offers no reach: the walk then gives every
// row to the cutter.
class WithoutReach : public Cutter {
public:
    explicit WithoutReach(Cutter& inner) : inner_(inner) {}
    bool cut(Dexel& dexel, const Vector3f& origin) const override { return inner_.cut(dexel, origin); }
    void setDirection(const Vector3f& direction) override { inner_.setDirection(direction); }
    bool missesRow(const Vector3f& start, const Vector3f& step) const override {
        return inner_.missesRow(start, step);
    }
    RowCut cutRow(Dexel& dexel, const Vector3f& start, const Vector3f& step, const Vector3f& originStep,
                  DexelData* rays, std::size_t count) const override {
        return inner_.cutRow(dexel, start, step, originStep, rays, count);
    }
    void cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override {
        inner_.cutPieces(dexel, step, originStep, pieces, count);
    }

private:
    Cutter& inner_;
};

// Both pieces hold the same nodes in every ray and the same dirty cells.
void expectSamePieces(const modifier::WorkPiece& a, const modifier::WorkPiece& b) {
    const std::size_t n[3] = {a.nx, a.ny, a.nz};
    for (int family = 0; family < 3; ++family) {
        const std::size_t na = n[family == 0 ? 1 : 0], nb = n[family == 2 ? 1 : 2];
        for (std::size_t i = 0; i < na; ++i)
            for (std::size_t j = 0; j < nb; ++j)
                rowtest::expectSameRay(simtest::ray(a, family, i, j), simtest::ray(b, family, i, j));
    }
    EXPECT_EQ(simtest::dirtyCells(a), simtest::dirtyCells(b));
}

// Random cylinders cut into two equal stocks, one through cutters that offer
// their reach, one through the same cutters without it. Positions on a
// quarter of the spacing and radii on whole spacings put rows right on the
// wall; a third of the poses turn the axis about z only, a third tilt it.
TEST(RowReach, RowsOutOfReachAreCutAsTheCutterCutsThem) {
    const float spacing = 0.5f;
    auto reached = simtest::boxStock(4, 4, 3, spacing);
    auto plain = simtest::boxStock(4, 4, 3, spacing);
    ASSERT_TRUE(reached && plain);
    rowtest::Draw d(20261217);
    for (int round = 0; round < 300; ++round) {
        const float r = spacing * static_cast<float>(1 + d.below(4)) + (d.chance(30) ? d.uniform(-0.1f, 0.1f) : 0.0f);
        const float h = d.uniform(1.0f, 4.0f);
        modifier::CylinderCutterSet set(r, h);
        WithoutReach x(set.perpendicular), y(set.parallel), z(set.skew);
        matrix::Transform rel = matrix::Transform::Identity();
        const int kind = static_cast<int>(d.below(3));
        if (kind == 1) {
            rel.linear() = Eigen::AngleAxisf(d.uniform(0.0f, 6.3f), Vector3f::UnitZ()).toRotationMatrix();
        } else if (kind == 2) {
            rel = simtest::randomRotation(d.rng());
        }
        auto onQuarter = [&](float lo, float hi) { return std::round(d.uniform(lo, hi) * 4.0f / spacing) * spacing / 4.0f; };
        // Now and then a hair off the quarter, so that rows graze the wall
        // from inside.
        auto graze = [&] { return d.chance(30) ? d.uniform(-1e-3f, 1e-3f) : 0.0f; };
        rel.translation() = Vector3f(onQuarter(-4.5f, 4.5f) + graze(), onQuarter(-4.5f, 4.5f) + graze(),
                                     onQuarter(0.0f, 6.0f));
        const float bottom = d.chance(30) ? d.uniform(0.0f, h / 2) : 0.0f;

        matrix::JOBB box(Vector3f(0.0f, 0.0f, h / 2), Vector3f(r, r, h / 2));
        box.transform(rel);
        Cutter* withReach[3];
        set.fill(withReach, rel.linear().col(2), bottom, h);
        // The wrappers hand the same cutters out, filled the same way.
        Cutter* withoutReach[3];
        for (int a = 0; a < 3; ++a)
            withoutReach[a] = withReach[a] == &set.perpendicular ? static_cast<Cutter*>(&x)
                              : withReach[a] == &set.parallel    ? static_cast<Cutter*>(&y)
                                                                 : static_cast<Cutter*>(&z);
        simtest::clearDirty(*reached);
        simtest::clearDirty(*plain);
        reached->cut(box, withReach, 5, rel);
        plain->cut(box, withoutReach, 5, rel);
        expectSamePieces(*reached, *plain);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << ", radius " << r << ", pose kind " << kind;
            return;
        }
    }
}

// A perpendicular cylinder offers a reach only for rows that run along its
// axis, and the reach rules out exactly the starts its own row test does.
TEST(RowReach, PerpendicularReachIsItsRowTest) {
    modifier::CylinderPerpCutter cutter(1.0f, 2.0f);
    cutter.setDirection(Vector3f(0.6f, 0.8f, 0.0f));
    EXPECT_EQ(cutter.rowReach(Vector3f(0.1f, 0.0f, 0.5f)), nullptr);
    EXPECT_EQ(cutter.rowReach(Vector3f(0.0f, -0.1f, 0.5f)), nullptr);
    const Vector3f step(0.0f, 0.0f, 0.5f);
    const modifier::AxisReach* reach = cutter.rowReach(step);
    ASSERT_NE(reach, nullptr);
    rowtest::Draw d(7);
    for (int n = 0; n < 4000; ++n) {
        Vector3f start(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2));
        if (n % 2) {
            // Half of them within a hair of the wall: 0.6 y - 0.8 x = +-(1 - e).
            const float c = (d.chance(50) ? 1.0f : -1.0f) * (1.0f - std::pow(10.0f, d.uniform(-7.0f, -2.0f)));
            start[1] = (c + start[0] * 0.8f) / 0.6f;
        }
        EXPECT_EQ(reach->misses(start), cutter.missesRow(start, step)) << start.transpose();
    }
    // Right on the wall: a ray along x at y = 1 touches the radius 1 only.
    modifier::CylinderPerpCutter along(1.0f, 2.0f);
    along.setDirection(Vector3f::UnitX());
    EXPECT_TRUE(along.rowReach(step)->misses(Vector3f(0.0f, 1.0f, 0.0f)));
    EXPECT_FALSE(along.rowReach(step)->misses(Vector3f(0.0f, 0.75f, 0.0f)));
}

}  // namespace
