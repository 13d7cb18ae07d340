// The twelve edge node finders and their rules.

#include <gtest/gtest.h>

#include <memory>

#include "surface/CubeTables.h"
#include "surface/NodeFinder.h"

namespace {

using modifier::DexelNode;
using modifier::DexelNodeFiller;
using modifier::GridPoint;
using modifier::NodeFinder;

// A cube whose corners sit at (k & 1, (k >> 1) & 1, (k >> 2) & 1) times
// `step` above `base`.
struct Cube {
    GridPoint points[8];
    const GridPoint* corners[8];
    explicit Cube(float step = 2.0f, Eigen::Vector3f base = Eigen::Vector3f(10.0f, 20.0f, 30.0f)) {
        for (int k = 0; k < 8; ++k) {
            points[k].position = base + step * Eigen::Vector3f(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1));
            corners[k] = &points[k];
        }
    }
};

DexelNode node(float h) {
    DexelNode n;
    n.height = h;
    n.normal = Eigen::Vector3f(0.6f, 0.0f, 0.8f);
    n.d = 1.25f;
    n.color = 7u;
    return n;
}

const Eigen::Vector3f kSpacing(0.5f, 0.25f, 2.0f);

struct Finders {
    std::unique_ptr<NodeFinder> f[12];
    Finders() { modifier::makeNodeFinders(kSpacing, f); }
};

int edgeAxis(int e) { return e < 4 ? 2 : e < 8 ? 0 : 1; }

TEST(NodeFinder, LowerCornerInsideTakesTheNearestExistingNode) {
    // Edge 0 along z from corner 0 (z = 30) to corner 4 (z = 32).
    Finders finders;
    Cube cube;
    cube.points[0].inside = true;
    DexelNode bBelow = node(31.0f), aAbove = node(31.5f), aBelow = node(29.5f);
    cube.points[4].below[2] = &bBelow;
    cube.points[0].above[2] = &aAbove;
    cube.points[0].below[2] = &aBelow;
    DexelNodeFiller filler;
    EXPECT_EQ(finders.f[0]->findNode(cube.corners, filler), &bBelow);
    cube.points[4].below[2] = nullptr;
    EXPECT_EQ(finders.f[0]->findNode(cube.corners, filler), &aAbove);
    EXPECT_EQ(filler.size(), 0u);
    EXPECT_TRUE(filler.moves().empty());
}

TEST(NodeFinder, LowerCornerInsideMovesTheRayEndPastIt) {
    Finders finders;
    Cube cube;
    cube.points[0].inside = true;
    DexelNode aBelow = node(29.5f);
    cube.points[0].below[2] = &aBelow;
    DexelNodeFiller filler;
    const DexelNode* found = finders.f[0]->findNode(cube.corners, filler);
    ASSERT_EQ(found, &aBelow);
    EXPECT_FLOAT_EQ(aBelow.height, 30.0f + 0.05f * 2.0f);
    // The face's direction and colour stay; its offset follows the point.
    EXPECT_EQ(aBelow.normal, Eigen::Vector3f(0.6f, 0.0f, 0.8f));
    EXPECT_FLOAT_EQ(aBelow.d, 1.25f - (30.1f - 29.5f) * 0.8f);
    EXPECT_EQ(aBelow.color, std::optional<modifier::ColorId>(7u));
    EXPECT_EQ(filler.size(), 0u);
    ASSERT_EQ(filler.moves().size(), 1u);
    EXPECT_EQ(filler.moves()[0].corner, &cube.points[0]);
    EXPECT_EQ(filler.moves()[0].axis, 2u);
    EXPECT_EQ(filler.moves()[0].from, 29.5f);
    EXPECT_EQ(filler.moves()[0].to, aBelow.height);
}

TEST(NodeFinder, UpperCornerInsideTakesTheNearestExistingNode) {
    // Edge 5 along x from corner 2 (x = 10) to corner 3 (x = 12).
    Finders finders;
    Cube cube;
    cube.points[3].inside = true;
    DexelNode aAbove = node(11.0f), bBelow = node(10.5f), bAbove = node(12.5f);
    cube.points[2].above[0] = &aAbove;
    cube.points[3].below[0] = &bBelow;
    cube.points[3].above[0] = &bAbove;
    DexelNodeFiller filler;
    EXPECT_EQ(finders.f[5]->findNode(cube.corners, filler), &aAbove);
    cube.points[2].above[0] = nullptr;
    EXPECT_EQ(finders.f[5]->findNode(cube.corners, filler), &bBelow);
    cube.points[3].below[0] = nullptr;
    EXPECT_EQ(finders.f[5]->findNode(cube.corners, filler), &bAbove);
    EXPECT_FLOAT_EQ(bAbove.height, 12.0f - 0.05f * 0.5f);
    ASSERT_EQ(filler.moves().size(), 1u);
    EXPECT_EQ(filler.moves()[0].corner, &cube.points[3]);
}

TEST(NodeFinder, AgreeingNodeIsNotReportedAsMoved) {
    Finders finders;
    Cube cube;
    cube.points[0].inside = true;
    DexelNode aBelow = node(30.0f + 0.05f * 2.0f);
    cube.points[0].below[2] = &aBelow;
    DexelNodeFiller filler;
    EXPECT_EQ(finders.f[0]->findNode(cube.corners, filler), &aBelow);
    EXPECT_TRUE(filler.moves().empty());
}

// Every finder makes a node 0.05 spacing from the inside corner, with an
// axis-aligned normal from the inside corner toward the outside one.
TEST(NodeFinder, EveryEdgeMakesANodeWhereItsRayHasNone) {
    Finders finders;
    for (int e = 0; e < 12; ++e) {
        const int axis = edgeAxis(e);
        const int c0 = int(modifier::edgesCellsMap[e][0]);
        const int c1 = int(modifier::edgesCellsMap[e][1]);
        for (bool lowerInside : {true, false}) {
            Cube cube;
            cube.points[lowerInside ? c0 : c1].inside = true;
            DexelNodeFiller filler;
            const DexelNode* made = finders.f[e]->findNode(cube.corners, filler);
            ASSERT_EQ(filler.size(), 1u);
            const float offset = 0.05f * kSpacing[axis];
            const float expected = lowerInside ? cube.points[c0].position[axis] + offset
                                               : cube.points[c1].position[axis] - offset;
            const float sign = lowerInside ? 1.0f : -1.0f;
            EXPECT_EQ(made->height, expected) << "edge " << e;
            Eigen::Vector3f normal = Eigen::Vector3f::Zero();
            normal[axis] = sign;
            EXPECT_EQ(made->normal, normal) << "edge " << e;
            EXPECT_EQ(made->d, -sign * expected) << "edge " << e;
            EXPECT_FALSE(made->color.has_value());
        }
    }
}

TEST(NodeFinder, EachFinderReadsItsOwnAxisAndCorners) {
    Finders finders;
    for (int e = 0; e < 12; ++e) {
        const int axis = edgeAxis(e);
        const int c0 = int(modifier::edgesCellsMap[e][0]);
        const int c1 = int(modifier::edgesCellsMap[e][1]);
        Cube cube;
        cube.points[c0].inside = true;
        DexelNode wrongAxis = node(0.0f), right = node(0.0f);
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a)
                if (a != axis) cube.points[k].below[a] = &wrongAxis;
        cube.points[c1].below[axis] = &right;
        DexelNodeFiller filler;
        EXPECT_EQ(finders.f[e]->findNode(cube.corners, filler), &right) << "edge " << e;
    }
}

}  // namespace
