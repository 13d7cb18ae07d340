// The loop refiner: feature points between two nodes on a face, the apex,
// and the triangles of refined loops.

#include <gtest/gtest.h>

#include <cmath>

#include "MeshCheck.h"
#include "surface/CubeTables.h"
#include "surface/Refiner.h"

namespace {

using Eigen::Vector3f;
using modifier::DexelNode;
using modifier::InfoPoint;
using modifier::LOOP_END;
using modifier::RefinePair;
using modifier::TriangleBuffer;

// Face 2 (z = min) of the unit cube, spanned by x (u) and y (v).
RefinePair onBottomFace(const Vector3f& p1, const Vector3f& n1, const Vector3f& p2, const Vector3f& n2,
                        std::vector<std::unique_ptr<InfoPoint>>& owned) {
    return modifier::getRefinePoint(2, 0, 1, p1, n1, p2, n2, Vector3f::Zero(), Vector3f::Ones(), owned);
}

TEST(RefinePoint, NearlyParallelNormalsGiveNothing) {
    std::vector<std::unique_ptr<InfoPoint>> owned;
    const Vector3f n1 = Vector3f(1, 0, 0);
    // 4 degrees apart: |cos| = 0.99756 > 0.9961946.
    const float a = 4.0f * float(M_PI) / 180.0f;
    const Vector3f n2 = Vector3f(std::cos(a), std::sin(a), 0);
    EXPECT_EQ(onBottomFace(Vector3f(0.2f, 1, 0), n1, Vector3f(1, 0.3f, 0), n2, owned).first, nullptr);
    // Anti-parallel as well.
    EXPECT_EQ(onBottomFace(Vector3f(0.2f, 1, 0), n1, Vector3f(1, 0.3f, 0), -n2, owned).first, nullptr);
    EXPECT_TRUE(owned.empty());
}

TEST(RefinePoint, RightAngledCorner) {
    std::vector<std::unique_ptr<InfoPoint>> owned;
    // Node 1 on the top border facing +x (its tangent line is x = 0.2), node
    // 2 on the right border facing +y (its line is y = 0.3).
    RefinePair r = onBottomFace(Vector3f(0.2f, 1, 0), Vector3f::UnitX(), Vector3f(1, 0.3f, 0), Vector3f::UnitY(), owned);
    ASSERT_NE(r.first, nullptr);
    EXPECT_EQ(r.first, r.second);
    EXPECT_TRUE(r.first->single);
    EXPECT_FALSE(r.first->hasNormal);
    EXPECT_EQ(r.first->position, Vector3f(0.2f, 0.3f, 0.0f));
    // The same corner close to the chord: 0.005 * 0.005 / hypot < 0.01.
    r = onBottomFace(Vector3f(0.995f, 1, 0), Vector3f::UnitX(), Vector3f(1, 0.995f, 0), Vector3f::UnitY(), owned);
    EXPECT_EQ(r.first, nullptr);
}

TEST(RefinePoint, LinesMeetingInsideTheFace) {
    std::vector<std::unique_ptr<InfoPoint>> owned;
    // Tangent lines of a circle of radius 1 about (0, 0) at 30 and 60
    // degrees meet at (cos 45, sin 45) / cos 15.
    const float a1 = float(M_PI) / 6, a2 = float(M_PI) / 3;
    const Vector3f n1(std::cos(a1), std::sin(a1), 0), n2(std::cos(a2), std::sin(a2), 0);
    RefinePair r = onBottomFace(n1, n1, n2, n2, owned);
    ASSERT_NE(r.first, nullptr);
    ASSERT_EQ(r.first, r.second);
    const float k = 1.0f / std::cos(float(M_PI) / 12);
    EXPECT_NEAR(r.first->position.x(), k * std::cos(float(M_PI) / 4), 1e-6);
    EXPECT_NEAR(r.first->position.y(), k * std::sin(float(M_PI) / 4), 1e-6);
    EXPECT_EQ(r.first->position.z(), 0.0f);
}

TEST(RefinePoint, LinesMeetingOutsideAreCutAtTheBorder) {
    std::vector<std::unique_ptr<InfoPoint>> owned;
    // Node 1 at (0, 0.9) facing (-0.6, 0.8), node 2 at (1, 0.9) facing
    // (0.6, 0.8).
    const Vector3f n1(-0.6f, 0.8f, 0), n2(0.6f, 0.8f, 0);
    RefinePair r = onBottomFace(Vector3f(0, 0.9f, 0), n1, Vector3f(1, 0.9f, 0), n2, owned);
    // The lines meet at (0.5, 1.275), above the face: each is followed to
    // y = 1, at x = 0.1 / 0.75 * 1 = 0.1333 and 0.8667.
    ASSERT_NE(r.first, nullptr);
    ASSERT_NE(r.first, r.second);
    EXPECT_FALSE(r.first->single);
    EXPECT_NEAR(r.first->position.x(), 0.13333f, 1e-5);
    EXPECT_NEAR(r.first->position.y(), 1.0f, 1e-6);
    EXPECT_NEAR(r.second->position.x(), 0.86667f, 1e-5);
    EXPECT_NEAR(r.second->position.y(), 1.0f, 1e-6);
    EXPECT_EQ(r.second->link, r.first);
    // The normals are 74 degrees apart: no smoothed normal.
    EXPECT_FALSE(r.first->hasNormal);
    // 20 degrees apart they get the normalised sum.
    const Vector3f m1(-0.17364818f, 0.98480775f, 0), m2(0.17364818f, 0.98480775f, 0);
    r = onBottomFace(Vector3f(0, 0.99f, 0), m1, Vector3f(1, 0.99f, 0), m2, owned);
    ASSERT_NE(r.first, nullptr);
    ASSERT_NE(r.first, r.second);
    EXPECT_TRUE(r.first->hasNormal);
    EXPECT_NEAR(r.first->normal.y(), 1.0f, 1e-6);
}

// Refines the loop of cube [0, 1]^3 through the given edges, nodes given by
// edge.
TriangleBuffer refine(const std::vector<std::uint64_t>& edges, const DexelNode* const nodes[12]) {
    std::vector<std::uint64_t> list(edges);
    list.push_back(LOOP_END);
    modifier::Refiner refiner(Vector3f::Zero(), Vector3f::Ones(), nodes);
    TriangleBuffer b;
    refiner.refineLoop(list.data(), b);
    return b;
}

DexelNode axisNode(float h, const Vector3f& n) {
    DexelNode d;
    d.height = h;
    d.normal = n;
    return d;
}

double area(const TriangleBuffer& b) {
    double a = 0;
    for (std::size_t t = 0; t < b.vertexCount(); t += 3)
        a += 0.5 * (meshcheck::vertex(b, t + 1) - meshcheck::vertex(b, t)).cross(meshcheck::vertex(b, t + 2) - meshcheck::vertex(b, t)).norm();
    return a;
}

TEST(Refiner, PlanarLoopIsFannedFromItsFirstNode) {
    // Horizontal loop through the z edges 0 1 3 2 at height 0.5, all normals +z.
    const DexelNode n = axisNode(0.5f, Vector3f::UnitZ());
    const DexelNode* nodes[12] = {&n, &n, &n, &n};
    const TriangleBuffer b = refine({0, 1, 3, 2}, nodes);
    ASSERT_EQ(b.triangleCount(), 2u);
    EXPECT_EQ(meshcheck::vertex(b, 0), Eigen::Vector3d(0, 0, 0.5));
    EXPECT_EQ(meshcheck::vertex(b, 3), Eigen::Vector3d(0, 0, 0.5));
}

// The corner of a box [0, 0.4] x [0, 0.3] x [0, 0.6] in the cube: the loop
// around corner 0 (edges 4 8 0) with face normals. Each pair of nodes gets a
// right-angled corner point, the three tangent planes meet at the box's
// corner: the apex. The triangles are the box's three faces.
TEST(Refiner, BoxCornerComesBackThroughTheApex) {
    const DexelNode x = axisNode(0.4f, Vector3f::UnitX()), y = axisNode(0.3f, Vector3f::UnitY()),
                    z = axisNode(0.6f, Vector3f::UnitZ());
    const DexelNode* nodes[12] = {};
    nodes[4] = &x;
    nodes[8] = &y;
    nodes[0] = &z;
    const TriangleBuffer b = refine({4, 8, 0}, nodes);
    EXPECT_EQ(b.triangleCount(), 6u);
    EXPECT_NEAR(area(b), 0.4 * 0.3 + 0.3 * 0.6 + 0.6 * 0.4, 1e-6);
    bool apex = false;
    for (std::size_t v = 0; v < b.vertexCount(); ++v) apex |= meshcheck::vertex(b, v).isApprox(Eigen::Vector3d(0.4, 0.3, 0.6), 1e-6);
    EXPECT_TRUE(apex);
    // Every triangle faces out of the corner.
    for (std::size_t t = 0; t < b.vertexCount(); t += 3) {
        const Eigen::Vector3d n = (meshcheck::vertex(b, t + 1) - meshcheck::vertex(b, t))
                                      .cross(meshcheck::vertex(b, t + 2) - meshcheck::vertex(b, t));
        EXPECT_GT(n.sum(), 0.0) << t / 3;
    }
}

// The loop around a box edge along z (corners 0 and 4 inside, type 17)
// with x and y face normals: a corner point on the bottom and on the top
// face, none on the side faces (parallel normals). The loop is cut along
// the chain of the two points into the box's two faces.
TEST(Refiner, FeaturePointsCutTheLoopIntoFaces) {
    const DexelNode x0 = axisNode(0.4f, Vector3f::UnitX()), x1 = axisNode(0.4f, Vector3f::UnitX());
    const DexelNode y0 = axisNode(0.3f, Vector3f::UnitY()), y1 = axisNode(0.3f, Vector3f::UnitY());
    const DexelNode* nodes[12] = {};
    nodes[4] = &x0;
    nodes[6] = &x1;
    nodes[8] = &y0;
    nodes[10] = &y1;
    std::vector<std::uint64_t> edges;
    for (std::size_t i = 0; modifier::loops_map[17][i] != LOOP_END; ++i) edges.push_back(modifier::loops_map[17][i]);
    ASSERT_EQ(edges.size(), 4u);
    const TriangleBuffer b = refine(edges, nodes);
    EXPECT_NEAR(area(b), 0.4 + 0.3, 1e-6);
    EXPECT_TRUE(meshcheck::arraysAgree(b));
}

TEST(Refiner, TwoNodesMakeNothing) {
    const DexelNode n = axisNode(0.5f, Vector3f::UnitZ());
    const DexelNode* nodes[12] = {&n, &n};
    EXPECT_EQ(refine({0, 1}, nodes).vertexCount(), 0u);
}

}  // namespace
