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

// The inside corner of an edge takes the nearest node along the edge's ray:
// the mirrored rules of a lower and an upper inside corner. Each case lists
// the nodes in the order they are preferred; each is taken away once found.
// The last lies beyond the inside corner: it is moved 0.05 spacing inside
// the edge, keeping its face's direction and colour, and reported.
TEST(NodeFinder, AnInsideCornerTakesTheNearestNodeAndMovesOneBeyondIt) {
    struct Slot {
        int corner;
        bool above;
        float height;
    };
    struct Case {
        const char* what;
        int edge, axis, inside;
        Slot order[3];
        float moved;
    };
    const Case cases[] = {
        // Edge 0 along z from corner 0 (z = 30) to corner 4 (z = 32).
        {"lower corner inside", 0, 2, 0, {{4, false, 31.0f}, {0, true, 31.5f}, {0, false, 29.5f}}, 30.0f + 0.05f * 2.0f},
        // Edge 5 along x from corner 2 (x = 10) to corner 3 (x = 12).
        {"upper corner inside", 5, 0, 3, {{2, true, 11.0f}, {3, false, 10.5f}, {3, true, 12.5f}}, 12.0f - 0.05f * 0.5f},
    };
    for (const Case& k : cases) {
        Finders finders;
        Cube cube;
        cube.points[k.inside].inside = true;
        DexelNode nodes[3] = {node(k.order[0].height), node(k.order[1].height), node(k.order[2].height)};
        auto slot = [&](const Slot& s) -> DexelNode*& {
            GridPoint& p = cube.points[s.corner];
            return s.above ? p.above[k.axis] : p.below[k.axis];
        };
        for (int i = 0; i < 3; ++i) slot(k.order[i]) = &nodes[i];
        DexelNodeFiller filler;
        for (int i = 0; i < 3; ++i) {
            if (i == 2) {
                EXPECT_TRUE(filler.moves().empty()) << k.what;
            }
            EXPECT_EQ(finders.f[k.edge]->findNode(cube.corners, filler), &nodes[i]) << k.what << ", node " << i;
            if (i < 2) slot(k.order[i]) = nullptr;
        }
        const DexelNode& moved = nodes[2];
        EXPECT_FLOAT_EQ(moved.height, k.moved) << k.what;
        EXPECT_EQ(moved.normal, Eigen::Vector3f(0.6f, 0.0f, 0.8f)) << k.what;
        EXPECT_FLOAT_EQ(moved.d, 1.25f - (k.moved - k.order[2].height) * moved.normal[k.axis]) << k.what;
        EXPECT_EQ(moved.color, std::optional<modifier::ColorId>(7u)) << k.what;
        EXPECT_EQ(filler.size(), 0u) << k.what;
        ASSERT_EQ(filler.moves().size(), 1u) << k.what;
        EXPECT_EQ(filler.moves()[0].corner, &cube.points[k.inside]) << k.what;
        EXPECT_EQ(filler.moves()[0].axis, static_cast<std::size_t>(k.axis)) << k.what;
        EXPECT_EQ(filler.moves()[0].from, k.order[2].height) << k.what;
        EXPECT_EQ(filler.moves()[0].to, moved.height) << k.what;
    }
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
