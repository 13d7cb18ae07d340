/*
 * Runs DelaunayTriangulator on small outlines whose Delaunay edges can be worked out by hand. A
 * test fills its own triangulator through build, copy or insertEdge, then reads the public points
 * and edges or asks validDiag and getIndex about them. Edge sets go through pairsOf first, so the
 * expected values depend neither on the order of the stored edges nor on their direction.
 */
#include "geometry/deconcav/DelaunayTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "DecompositionCheck.h"
#include "geometry/PointList.h"

namespace {

using deconcav::DelaunayTriangulator;
using deconcav_test::listOf;
using Pair = std::pair<int, int>;

// Puts the smaller index first, so 3-1 and 1-3 compare equal. The set also hides repeats, which is
// why the insertEdge test counts t.edges itself.
std::set<Pair> pairsOf(const DelaunayTriangulator& t) {
    std::set<Pair> pairs;
    for (const auto& e : t.edges)
        pairs.insert({std::min(e->first, e->second), std::max(e->first, e->second)});
    return pairs;
}

TEST(DelaunayTriangulator, TriangleKeepsOnlyTheClosingSide) {
    const parametric::PointList tri = listOf({{0, 0}, {1, 0}, {0, 1}});
    DelaunayTriangulator t;
    ASSERT_TRUE(t.build(tri));
    ASSERT_EQ(t.points.size(), 3u);
    for (unsigned short k = 0; k < 3; ++k) {
        EXPECT_EQ(t.points[k]->index, k);
        EXPECT_EQ(t.points[k]->x, tri.p(k)->x);
        EXPECT_EQ(t.points[k]->y, tri.p(k)->y);
        EXPECT_FALSE(t.points[k]->reflex);
        EXPECT_TRUE(t.points[k]->visible.empty());
    }
    // Sides 0-1 and 1-2 join consecutive indices and are left out; the closing side joins 0 and 2,
    // so it is kept like a diagonal.
    EXPECT_EQ(pairsOf(t), (std::set<Pair>{{0, 2}}));
}

TEST(DelaunayTriangulator, QuadrilateralKeepsClosingSideAndDiagonal) {
    // The short diagonal 1-3 is the Delaunay one.
    DelaunayTriangulator t;
    ASSERT_TRUE(t.build(listOf({{0, 0}, {2, -1}, {4, 0}, {2, 1}})));
    EXPECT_EQ(pairsOf(t), (std::set<Pair>{{0, 3}, {1, 3}}));
}

TEST(DelaunayTriangulator, LShapeHoldsTheNotchEdge) {
    DelaunayTriangulator t;
    ASSERT_TRUE(t.build(listOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})));
    // Fan of the two Delaunay triangles at (0,0) and (1,1), the two at the
    // notch's ends and the notch triangle 2-3-4 outside the polygon.
    EXPECT_EQ(pairsOf(t), (std::set<Pair>{{0, 3}, {0, 5}, {1, 3}, {2, 4}, {3, 5}}));
    // The answer depends on the edge being held, not on where it lies: 2-4 crosses the notch
    // outside the polygon and still passes, while 2-3 and 3-4 are sides between consecutive
    // indices.
    EXPECT_TRUE(t.validDiag(4, 2));
    EXPECT_FALSE(t.validDiag(2, 3));
    EXPECT_FALSE(t.validDiag(3, 4));
}

TEST(DelaunayTriangulator, InsertEdgeSkipsNeighboursAndRepeats) {
    DelaunayTriangulator t;
    t.insertEdge(4, 5);
    t.insertEdge(5, 4);
    t.insertEdge(5, 5);
    EXPECT_TRUE(t.edges.empty());
    t.insertEdge(7, 2);
    t.insertEdge(2, 7);
    ASSERT_EQ(t.edges.size(), 1u);
    EXPECT_TRUE(t.validDiag(2, 7));
    EXPECT_TRUE(t.validDiag(7, 2));
    EXPECT_FALSE(t.validDiag(2, 6));
}

TEST(DelaunayTriangulator, CoincidentVertexHasARecordButNoEdge) {
    DelaunayTriangulator t;
    ASSERT_TRUE(t.build(listOf({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}})));
    ASSERT_EQ(t.points.size(), 6u);
    // Vertex 2 repeats vertex 1, yet keeps its record so that points[k] still matches input vertex
    // k.
    EXPECT_EQ(t.points[2]->index, 2);
    EXPECT_EQ(t.points[2]->x, 2.0f);
    for (const auto& e : t.edges) {
        EXPECT_NE(e->first, 2);
        EXPECT_NE(e->second, 2);
    }
}

TEST(DelaunayTriangulator, CrossingSidesFailWithNothingAppended) {
    DelaunayTriangulator t;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(t.build(listOf({{0, 0}, {1, 1}, {1, 0}, {0, 1}})));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cross or overlap"), std::string::npos);
    EXPECT_TRUE(t.points.empty());
    EXPECT_TRUE(t.edges.empty());
}

TEST(DelaunayTriangulator, CopyAndClear) {
    DelaunayTriangulator t;
    t.copy(listOf({{0, 0}, {1, 0}, {0.5f, 0.25f}, {1, 1}}));
    ASSERT_EQ(t.points.size(), 4u);
    EXPECT_EQ(t.points[3]->index, 3);
    EXPECT_TRUE(t.edges.empty());
    EXPECT_EQ(t.getIndex(0.5f, 0.25f), 2u);
    EXPECT_EQ(t.getIndex(1, 1), 3u);
    // An unknown point gives 0, the same answer as the first vertex, so 0 alone proves no match.
    EXPECT_EQ(t.getIndex(7, 7), 0u);
    t.insertEdge(0, 2);
    t.clear();
    EXPECT_TRUE(t.points.empty());
    EXPECT_TRUE(t.edges.empty());
}

}  // namespace
