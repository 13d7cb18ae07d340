// Filling a column of lattice points from one ray.

#include <gtest/gtest.h>

#include "SurfaceTestUtil.h"
#include "surface/GridPoint.h"

namespace {

using modifier::DexelData;
using modifier::DexelNode;
using modifier::GridPoint;

struct Column {
    GridPoint points[9];
    void fill(DexelData& ray, float start, float step, std::size_t s = 1, std::size_t axis = 2) {
        ray.updateGrid(start, step, points, s, axis, s);
    }
};

const DexelNode* lowerOf(const DexelData& ray, std::size_t n) { return &ray.getSegment(n)->m_lower; }
const DexelNode* upperOf(const DexelData& ray, std::size_t n) { return &ray.getSegment(n)->m_upper; }

TEST(GridPoint, HalfOpenSegmentsAndNearbyNodes) {
    // Points at 0, 1, ..., 8; segments [2, 4] and [6.5, 7].
    DexelData ray;
    surftest::fillRay(ray, {{2.0f, 4.0f}, {6.5f, 7.0f}});
    Column c;
    c.fill(ray, 0.0f, 1.0f);
    const bool inside[9] = {false, false, true, true, false, false, false, false, false};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c.points[i].inside, inside[i]) << i;
        EXPECT_FLOAT_EQ(c.points[i].position.z(), float(i));
    }
    // At the lower height: inside, the lower node right there.
    EXPECT_EQ(c.points[2].below[2], lowerOf(ray, 0));
    EXPECT_EQ(c.points[2].above[2], nullptr);  // upper node 2 steps away
    EXPECT_EQ(c.points[3].below[2], lowerOf(ray, 0));
    EXPECT_EQ(c.points[3].above[2], upperOf(ray, 0));
    // At the upper height: outside, the upper node as `below`.
    EXPECT_EQ(c.points[4].below[2], upperOf(ray, 0));
    // One full step past the previous upper node still sees it below...
    EXPECT_EQ(c.points[5].below[2], upperOf(ray, 0));
    EXPECT_EQ(c.points[6].below[2], nullptr);
    // ... but one full step before the next lower node does not see it above.
    DexelData ray2;
    surftest::fillRay(ray2, {{3.0f, 5.0f}});
    Column c2;
    c2.fill(ray2, 0.0f, 1.0f);
    EXPECT_EQ(c2.points[2].above[2], nullptr);
    EXPECT_EQ(c2.points[1].above[2], nullptr);
    // The point half a step before the next lower node sees it.
    EXPECT_EQ(c.points[6].above[2], lowerOf(ray, 1));
    EXPECT_FALSE(c.points[6].inside);
    // [6.5, 7] lies between 6 and 7: point 7 is past it and sees its upper node.
    EXPECT_EQ(c.points[7].below[2], upperOf(ray, 1));
    EXPECT_EQ(c.points[8].below[2], upperOf(ray, 1));
}

TEST(GridPoint, CoarseStepsFillOnlyTheirPoints) {
    DexelData ray;
    surftest::fillRay(ray, {{0.5f, 7.5f}});
    for (std::size_t s : {2u, 8u}) {
        Column c;
        for (GridPoint& p : c.points) p.position.z() = -1.0f;
        c.fill(ray, 10.0f, float(s), s);
        // The column is strided by s: points 0, s, 2s, ... of a 9-point column.
        for (std::size_t i = 0; i < 9; ++i) {
            const bool used = i % s == 0;
            EXPECT_EQ(c.points[i].position.z() != -1.0f, used) << "s " << s << " point " << i;
        }
    }
}

TEST(GridPoint, EmptyRayWritesOnlyPositions) {
    DexelData ray;
    Column c;
    DexelNode other;
    c.points[3].inside = true;
    c.points[4].below[2] = &other;
    c.points[4].below[0] = &other;
    c.fill(ray, 1.0f, 0.5f);
    EXPECT_TRUE(c.points[3].inside);
    EXPECT_FALSE(c.points[4].inside);
    EXPECT_EQ(c.points[4].below[2], nullptr);
    EXPECT_EQ(c.points[4].below[0], &other);  // other axes untouched
    EXPECT_FLOAT_EQ(c.points[4].position.z(), 3.0f);
}

TEST(GridPoint, ZeroLengthSegmentIsNeverInside) {
    DexelData ray;
    surftest::fillRay(ray, {{3.0f, 3.0f}, {5.5f, 5.5f}});
    Column c;
    c.fill(ray, 0.0f, 1.0f);
    for (const GridPoint& p : c.points) EXPECT_FALSE(p.inside);
    EXPECT_EQ(c.points[2].above[2], nullptr);  // a full step away (strict)
    EXPECT_EQ(c.points[3].below[2], upperOf(ray, 0));
    EXPECT_EQ(c.points[4].below[2], upperOf(ray, 0));
    EXPECT_EQ(c.points[5].above[2], lowerOf(ray, 1));
    EXPECT_EQ(c.points[6].below[2], upperOf(ray, 1));
}

TEST(GridPoint, AxisSelectsTheComponentWritten) {
    DexelData ray;
    surftest::fillRay(ray, {{0.5f, 1.5f}}, 0);
    Column c;
    c.fill(ray, 0.0f, 1.0f, 1, 0);
    EXPECT_TRUE(c.points[1].inside);
    EXPECT_FLOAT_EQ(c.points[1].position.x(), 1.0f);
    EXPECT_FLOAT_EQ(c.points[1].position.z(), 0.0f);
    EXPECT_EQ(c.points[1].below[0], lowerOf(ray, 0));
    EXPECT_EQ(c.points[1].below[2], nullptr);
}

}  // namespace
