#include <gtest/gtest.h>

#include "simulation/TriangleBuffer.h"

namespace {

using modifier::TriangleBuffer;

// The three arrays describe the same number of vertices.
::testing::AssertionResult arraysAgree(const TriangleBuffer& b) {
    if (b.vertices.size() != 3 * b.colours.size() || b.normals.size() != 3 * b.colours.size())
        return ::testing::AssertionFailure() << b.vertices.size() << " position floats, " << b.normals.size()
                                             << " normal floats, " << b.colours.size() << " colours";
    return ::testing::AssertionSuccess();
}

TEST(TriangleBuffer, ThreeVerticesMakeOneTriangle) {
    TriangleBuffer b;
    b.addVertex(1, Eigen::Vector3f(0, 0, 1), Eigen::Vector3f(1, 2, 3));
    b.addVertex(2, Eigen::Vector3f(0, 1, 0), Eigen::Vector3f(4, 5, 6));
    b.addVertex(3, Eigen::Vector3f(1, 0, 0), Eigen::Vector3f(7, 8, 9));
    EXPECT_EQ(b.vertices.size(), 9u);
    EXPECT_EQ(b.normals.size(), 9u);
    EXPECT_EQ(b.colours, (std::vector<modifier::ColorId>{1, 2, 3}));
    EXPECT_EQ(b.triangleCount(), 1u);
    EXPECT_EQ(b.vertices[3], 4.0f);
    EXPECT_EQ(b.normals[4], 1.0f);

    TriangleBuffer all;
    all.append(b);
    all.append(b);
    EXPECT_EQ(all.triangleCount(), 2u);
    EXPECT_TRUE(arraysAgree(all));

    b.dirty = false;
    b.pieceColor = 9;
    b.clear();
    EXPECT_EQ(b.vertexCount(), 0u);
    EXPECT_TRUE(arraysAgree(b));
    EXPECT_FALSE(b.dirty);
    EXPECT_EQ(b.pieceColor, 9u);
}

// A piece keeps its cells' dirty flags side by side: a flag kept in a slot
// reads and writes the slot; a copy of a buffer has a flag of its own.
TEST(DirtyFlag, KeptInASlotAndCopiedByValue) {
    std::uint8_t slots[2] = {0, 0};
    TriangleBuffer a;
    EXPECT_TRUE(a.dirty);
    a.dirty.keepIn(&slots[0]);
    EXPECT_EQ(slots[0], 1);
    a.dirty = false;
    EXPECT_EQ(slots[0], 0);
    slots[0] = 1;
    EXPECT_TRUE(a.dirty);

    TriangleBuffer copy = a;
    copy.dirty = false;  // its own flag, not the slot
    EXPECT_EQ(slots[0], 1);
    EXPECT_TRUE(a.dirty);

    TriangleBuffer b;
    b.dirty.keepIn(&slots[1]);
    b = copy;  // takes the value, keeps its slot
    EXPECT_EQ(slots[1], 0);
    b.dirty = true;
    EXPECT_EQ(slots[1], 1);
    EXPECT_FALSE(copy.dirty);
}

}  // namespace
