// The loop refiner: feature points between two nodes on a face, the apex,
// and the triangles of refined loops.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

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
struct BoxCorner {
    const DexelNode x = axisNode(0.4f, Vector3f::UnitX());
    const DexelNode y = axisNode(0.3f, Vector3f::UnitY());
    const DexelNode z = axisNode(0.6f, Vector3f::UnitZ());
    const DexelNode* nodes[12] = {&z, nullptr, nullptr, nullptr, &x, nullptr, nullptr, nullptr, &y};
};

TEST(Refiner, BoxCornerComesBackThroughTheApex) {
    const BoxCorner corner;
    const TriangleBuffer b = refine({4, 8, 0}, corner.nodes);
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

// A refined loop's triangles close up inside its cube: the only edges not
// matched by an opposite one run on the cube's faces, where the loops of the
// neighbouring cubes meet them. The loops below, met after tilted box cuts,
// once left holes inside the cube.
struct EdgeNode {
    std::uint64_t edge;
    float height;
    Vector3f normal;
};

struct ClosedLoopCase {
    const char* what;
    Vector3f min, max;
    std::vector<EdgeNode> nodes;  // in loop order
};

// The triangles of the case's loop, refined.
TriangleBuffer refineCase(const ClosedLoopCase& c) {
    std::vector<DexelNode> store;
    std::vector<std::uint64_t> edges;
    for (const EdgeNode& n : c.nodes) {
        store.push_back(axisNode(n.height, n.normal));
        edges.push_back(n.edge);
    }
    edges.push_back(LOOP_END);
    const DexelNode* nodes[12] = {};
    for (std::size_t i = 0; i < c.nodes.size(); ++i) nodes[c.nodes[i].edge] = &store[i];
    modifier::Refiner refiner(c.min, c.max, nodes);
    TriangleBuffer b;
    refiner.refineLoop(edges.data(), b);
    return b;
}

class RefinedLoop : public ::testing::TestWithParam<ClosedLoopCase> {};

TEST_P(RefinedLoop, ClosesUpInsideItsCube) {
    const ClosedLoopCase& c = GetParam();
    const TriangleBuffer b = refineCase(c);
    EXPECT_GT(b.triangleCount(), 0u);
    const meshcheck::Border cube{c.min.cast<double>(), c.max.cast<double>()};
    EXPECT_TRUE(meshcheck::isClosed(b, 1e-6, &cube)) << c.what;
}

void PrintTo(const ClosedLoopCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(
    Refiner, RefinedLoop,
    ::testing::Values(
        // A ring of two couples.
        ClosedLoopCase{"two couples",
                       {0x0p+0f, 0x1.6e45c4p+3f, 0x1.3425a8p+3f},
                       {0x1.e4aa46p-1f, 0x1.8a7284p+3f, 0x1.502914p+3f},
                       {{4, 0x1.cc6e8ep-1f, {-0x1p+0f, 0x0p+0f, 0x0p+0f}},
                        {1, 0x1.4ac8fp+3f, {0x1.e406bcp-1f, 0x1.bac4d4p-3f, 0x1.f3c1a4p-3f}},
                        {9, 0x1.87d2f4p+3f, {0x1.e406bcp-1f, 0x1.bac4d4p-3f, 0x1.f3c1a4p-3f}}}},
        // A couple whose points lie 0.0002 apart: the ring splits there.
        ClosedLoopCase{"couple closer than 0.01",
                       {0x1.7634dp+1f, 0x1.1c8d74p+2f, 0x1.0f53aep+2f},
                       {0x1.d3c204p+1f, 0x1.401f22p+2f, 0x1.3c8c4cp+2f},
                       {{0, 0x1.37968ap+2f, {-0x1.fa0348p-1f, 0x1.2cddc4p-3f, 0x1.4eaa5cp-5f}},
                        {6, 0x1.769dccp+1f, {-0x1.fa0348p-1f, 0x1.2cddc4p-3f, 0x1.4eaa5cp-5f}},
                        {10, 0x1.374408p+2f, {-0x1.040568p-3f, -0x1.e1e4f2p-1f, 0x1.4099cp-2f}}}},
        // Three single points, two of them closer than 0.01.
        ClosedLoopCase{"singles closer than 0.01",
                       {0x1.f49c72p+0f, 0x1.256558p+0f, 0x1.626e14p+1f},
                       {0x1.1998p+1f, 0x1.6ebeaep+0f, 0x1.7a0f04p+1f},
                       {{9, 0x1.69fe9ap+0f, {-0x1.21f706p-3f, 0x1.fa8f04p-1f, 0x1.0f3c3ap-5f}},
                        {5, 0x1.19111ap+1f, {0x1.fa7e94p-1f, 0x1.1f1116p-3f, 0x1.560536p-5f}},
                        {2, 0x1.639c8ap+1f, {0x0p+0f, 0x0p+0f, 0x1p+0f}},
                        {0, 0x1.639c8ap+1f, {0x0p+0f, 0x0p+0f, 0x1p+0f}},
                        {1, 0x1.639c8ap+1f, {0x0p+0f, 0x0p+0f, 0x1p+0f}}}},
        // Points on one axis line with the anchor, the ring running back
        // along it: the point between is not to be passed over.
        ClosedLoopCase{"ring doubling back along an axis line",
                       {0x0p+0f, 0x1.217638p+3f, 0x1.248e62p+1f},
                       {0x1.c9cf14p-1f, 0x1.399568p+3f, 0x1.b6d594p+1f},
                       {{3, 0x1.b0fda4p+1f, {0x1.789ad4p-2f, -0x1.c03652p-1f, 0x1.4132a8p-2f}},
                        {5, 0x1.b2eb2p-1f, {-0x1p+0f, 0x0p+0f, 0x0p+0f}},
                        {4, 0x1.b2eb2p-1f, {-0x1p+0f, 0x0p+0f, 0x0p+0f}},
                        {6, 0x1.b2eb2p-1f, {-0x1p+0f, 0x0p+0f, 0x0p+0f}},
                        {11, 0x1.3559ap+3f, {0x1.166a32p-2f, 0x1.b1f8b4p-2f, 0x1.ba5c3p-1f}}}},
        ClosedLoopCase{"three couples",
                       {0x1.57f00cp+1f, 0x1.4eb988p+2f, 0x1.bc959cp+1f},
                       {0x1.ca9564p+1f, 0x1.a267eap+2f, 0x1.2863bep+2f},
                       {{1, 0x1.fb4432p+1f, {-0x1.8ac2cep-3f, 0x1.e27a4ap-1f, 0x1.1823a8p-2f}},
                        {9, 0x1.57d2c8p+2f, {-0x1.8ac2cep-3f, 0x1.e27a4ap-1f, 0x1.1823a8p-2f}},
                        {5, 0x1.8f932p+1f, {0x1.15d944p-1f, -0x1.0a0df2p-3f, 0x1.a8e062p-1f}},
                        {7, 0x1.6304ecp+1f, {0x1.a292fcp-1f, 0x1.3bd154p-2f, -0x1.f2038ep-2f}},
                        {6, 0x1.a2284ep+1f, {0x1.a292fcp-1f, 0x1.3bd154p-2f, -0x1.f2038ep-2f}}}},
        // With an apex, a couple's triangle to the apex was left out when
        // its points lay closer than 0.01.
        ClosedLoopCase{"couple at the apex",
                       {0x1.3f6c8p+1f, 0x1.097fe6p+2f, 0x1.a72c0ep+0f},
                       {0x1.7f4fp+1f, 0x1.2f6d9ap+2f, 0x1.3d610ap+1f},
                       {{1, 0x1.05e43ep+1f, {-0x1.bc74aap-4f, 0x1.aa36ap-10f, 0x1.fcf9e6p-1f}},
                        {3, 0x1.126d98p+1f, {0x1.37673cp-4f, -0x1.c14e74p-2f, 0x1.ca6e8cp-1f}},
                        {2, 0x1.17da4p+1f, {0x1.37673cp-4f, -0x1.c14e74p-2f, 0x1.ca6e8cp-1f}},
                        {10, 0x1.156002p+2f, {0x1.a51318p-3f, 0x1.c56a06p-1f, 0x1.aa831p-2f}},
                        {6, 0x1.54da24p+1f, {0x1.7e62fep-3f, -0x1.f6deccp-1f, 0x1.683b88p-6f}}}}));

// Loops of a gently curved machined surface (ball-nose passes) whose
// tangent lines, cut at a face border, land on the cube edge of one of the
// two nodes, off that node. The edge is crossed at the node only: such a
// point once made a step along the edge, lying in the cube's wall and lit
// with the wall's axis as its normal, or folded the loop back over the edge
// into a triangle facing into the material.
class CurvedLoop : public ::testing::TestWithParam<ClosedLoopCase> {};

TEST_P(CurvedLoop, FacesOutAndStaysOffTheCubeWalls) {
    const ClosedLoopCase& c = GetParam();
    Eigen::Vector3d out = Eigen::Vector3d::Zero();  // out of the material
    for (const EdgeNode& n : c.nodes) out += n.normal.cast<double>();
    const TriangleBuffer b = refineCase(c);
    ASSERT_GT(b.triangleCount(), 0u);
    const meshcheck::Border cube{c.min.cast<double>(), c.max.cast<double>()};
    EXPECT_TRUE(meshcheck::isClosed(b, 1e-6, &cube)) << c.what;
    for (std::size_t t = 0; t < b.vertexCount(); t += 3) {
        const Eigen::Vector3d p = meshcheck::vertex(b, t), q = meshcheck::vertex(b, t + 1), r = meshcheck::vertex(b, t + 2);
        const Eigen::Vector3d n = (q - p).cross(r - p);
        if (n.norm() == 0.0) continue;
        EXPECT_GT(n.dot(out), 0.0) << c.what << ": triangle " << t / 3 << " faces into the material";
        for (int a = 0; a < 3; ++a)
            for (const double wall : {cube.lo[a], cube.hi[a]})
                EXPECT_FALSE(p[a] == wall && q[a] == wall && r[a] == wall)
                    << c.what << ": triangle " << t / 3 << " lies in the cube wall " << a;
    }
}

// The tangent lines on the faces x = max and x = min meet above the upper y
// edges: each is cut there, below the node on that edge.
const ClosedLoopCase cutBelowTheNode{"cut below the node of its edge",
                                     {0x1.140bbep+6f, 0x1.7b1e6cp+3f, 0x1.dac018p+1f},
                                     {0x1.153b0ap+6f, 0x1.8498c8p+3f, 0x1.ff4506p+1f},
                                     {{0, 0x1.df1b58p+1f, {0x0p+0f, -0x1.6c8116p-2f, 0x1.de76e2p-1f}},
                                      {1, 0x1.df1b58p+1f, {0x0p+0f, -0x1.6c8116p-2f, 0x1.de76e2p-1f}},
                                      {3, 0x1.eddf3cp+1f, {0x1.bda27p-4f, -0x1.d212aap-3f, 0x1.ef719ap-1f}},
                                      {2, 0x1.efb484p+1f, {0x0p+0f, -0x1.d212aap-3f, 0x1.f290c2p-1f}}}};

INSTANTIATE_TEST_SUITE_P(
    Refiner, CurvedLoop,
    ::testing::Values(
        cutBelowTheNode,
        // A cut that lands on the border through a node more than 2^-16 off
        // it: the rounding of a few operations on coordinates of this size.
        ClosedLoopCase{"cut on the node's edge up to rounding",
                       {0x1.d528dcp+4f, 0x1.5534fap+2f, 0x1.3669eap+3f},
                       {0x1.d9e60ap+4f, 0x1.6829b2p+2f, 0x1.3f8b26p+3f},
                       {{5, 0x1.d91ee8p+4f, {0x1.867532p-4f, -0x1.bd4be2p-3f, 0x1.f15cap-1f}},
                        {2, 0x1.378ebcp+3f, {0x1.decc6cp-4f, -0x1.bd4bdep-3f, 0x1.f02776p-1f}},
                        {8, 0x1.623278p+2f, {0x0p+0f, -0x1.e50a5ep-2f, 0x1.c2eb42p-1f}}}},
        // On the faces x = min and z = max the lines are cut on the edge of
        // the node between them, both beyond that node.
        ClosedLoopCase{"cut beyond the node of its edge on both sides",
                       {0x1.8e1326p+4f, 0x1.ffcf78p+2f, 0x1.7f73c6p+3f},
                       {0x1.92d054p+4f, 0x1.096218p+3f, 0x1.889502p+3f},
                       {{0, 0x1.855cdp+3f, {-0x1.cc3ebp-7f, -0x1.ccfc58p-2f, 0x1.c92094p-1f}},
                        {1, 0x1.859b18p+3f, {-0x1.42719ap-5f, -0x1.ccfc58p-2f, 0x1.c8bd4cp-1f}},
                        {11, 0x1.0508b6p+3f, {-0x1.4271ap-5f, -0x1.1a2f52p-1f, 0x1.aabe34p-1f}},
                        {10, 0x1.056738p+3f, {-0x1.147646p-3f, -0x1.f29514p-3f, 0x1.ebc33ep-1f}}}}));

// Restricted to some faces, the refiner seeks feature points there only:
// the box corner of the test above, refined on its bottom face alone, gets
// the corner point there and no apex.
TEST(Refiner, FeaturePointsOnTheGivenFacesOnly) {
    const BoxCorner box;
    const DexelNode* const* nodes = box.nodes;
    const std::uint64_t edges[] = {4, 8, 0, LOOP_END};
    modifier::Refiner bottom(Vector3f::Zero(), Vector3f::Ones(), nodes, modifier::FaceMask(1u << 2));
    TriangleBuffer b;
    bottom.refineLoop(edges, b);
    EXPECT_EQ(bottom.singleCount, 1u);
    EXPECT_EQ(bottom.apex, nullptr);
    ASSERT_EQ(b.triangleCount(), 2u);
    // Fanned from the corner point over the three nodes.
    const Eigen::Vector3d corner = Vector3f(0.4f, 0.3f, 0.0f).cast<double>();
    EXPECT_EQ(meshcheck::vertex(b, 0), corner);
    EXPECT_EQ(meshcheck::vertex(b, 3), corner);
    const meshcheck::Border cube{Eigen::Vector3d::Zero(), Eigen::Vector3d::Ones()};
    EXPECT_TRUE(meshcheck::isClosed(b, 1e-6, &cube));
    // No face at all: the plain fan of the three nodes.
    modifier::Refiner none(Vector3f::Zero(), Vector3f::Ones(), nodes, modifier::NO_FACES);
    TriangleBuffer f;
    none.refineLoop(edges, f);
    EXPECT_EQ(none.singleCount + none.coupleCount, 0u);
    EXPECT_EQ(f.triangleCount(), 1u);
}

TEST(Refiner, TwoNodesMakeNothing) {
    const DexelNode n = axisNode(0.5f, Vector3f::UnitZ());
    const DexelNode* nodes[12] = {&n, &n};
    EXPECT_EQ(refine({0, 1}, nodes).vertexCount(), 0u);
}

}  // namespace
