// Closedness of rebuilt surfaces after tilted cuts: refined rebuilds, fanned
// rebuilds, and incremental (fanned) rebuilds after a refined one; and the
// volume they enclose against the rays'.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

#include "MeshCheck.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/tools/SphereTool.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

namespace {

using modifier::WorkPiece;

void rebuild(WorkPiece& piece, bool all) {
    testlog::captureLog([&] { piece.createGridFaces(all); });
}

// A box tool of half sizes (hx, hy) and height 2 hz, its bottom centre at
// `at` in the piece's frame, turned by `turn` about that point.
void cutBox(WorkPiece& piece, const Eigen::Vector3f& half, const Eigen::Vector3f& at,
            const matrix::Transform& turn = matrix::Transform::Identity()) {
    modifier::BoxTool tool(half.x(), half.y(), half.z());
    tool.cut(piece, simtest::translation(at.x(), at.y(), at.z()) * turn, matrix::Transform::Identity());
}

matrix::Transform turnAboutX(float degrees) {
    return matrix::Transform(Eigen::AngleAxisf(degrees * float(M_PI) / 180.0f, Eigen::Vector3f::UnitX()));
}

// A pocket of a box turned 10 degrees: the refined rebuild is closed.
TEST(SurfaceClosure, RefinedTiltedPocket) {
    auto piece = simtest::boxStock(4, 4, 2, 0.5f);
    cutBox(*piece, Eigen::Vector3f(1, 1, 2), Eigen::Vector3f(0.3f, 0.2f, 2.5f), turnAboutX(10));
    rebuild(*piece, true);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
}

// Fanned cells rebuilt after a cut meet the refined cells around them.
TEST(SurfaceClosure, IncrementalAfterRefined) {
    auto piece = simtest::boxStock(4, 4, 2, 0.5f);
    rebuild(*piece, true);
    ASSERT_TRUE(meshcheck::isClosed(piece->surface));
    EXPECT_NEAR(meshcheck::enclosedVolume(piece->surface), 256.0, 256.0 * 1e-5);
    cutBox(*piece, Eigen::Vector3f(0.5f, 0.5f, 1), Eigen::Vector3f(2, 0, 3.5f));
    rebuild(*piece, false);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
}

// One ball-nose pass down a gentle slope, posed every 0.1 as a straight
// move is stepped: neighbouring rays end on different balls, so the tangent
// lines of neighbouring nodes meet outside their cube faces and are cut at
// the border. The refined surface stays closed, and no triangle of the
// machined groove lies in a cube wall drawn with the wall's axis as its
// normal: such steps along lattice edges showed as dark specks on the lit
// surface.
TEST(SurfaceClosure, RefinedBallPassHasNoStepsAlongLatticeEdges) {
    auto piece = simtest::boxStock(3, 3, 1.5f, 0.25f);
    ASSERT_TRUE(piece);
    modifier::SphereTool ball(1.0f);
    const float y = -0.19f;
    for (float x = -2.5f; x <= 2.5f; x += 0.1f)
        ball.cut(*piece, simtest::translation(x, y, 4.0f - (0.6f + 0.15f * x + 0.1f * y)), matrix::Transform::Identity());
    rebuild(*piece, true);
    const modifier::TriangleBuffer& s = piece->surface;
    EXPECT_TRUE(meshcheck::isClosed(s));
    for (std::size_t t = 0; t < s.vertexCount(); t += 3) {
        Eigen::Vector3d v[3];
        bool groove = true;  // clear of the stock's own faces
        for (int k = 0; k < 3; ++k) {
            v[k] = meshcheck::vertex(s, t + k);
            const Eigen::Vector3d w = v[k] + piece->gridOrigin.cast<double>();
            groove = groove && std::fabs(w.x()) < 2.5 && std::fabs(w.y()) < 2.5 && w.z() < 2.8;
        }
        if (!groove || (v[1] - v[0]).cross(v[2] - v[0]).norm() == 0.0) continue;
        for (int a = 0; a < 3; ++a) {
            const double k = v[0][a] / double(piece->m_delta[a]);
            const bool inWall = v[0][a] == v[1][a] && v[0][a] == v[2][a] && std::fabs(k - std::round(k)) < 1e-3;
            bool axisNormals = true;
            for (std::size_t n = t; n < t + 3; ++n) axisNormals = axisNormals && std::fabs(s.normals[3 * n + a]) == 1.0f;
            EXPECT_FALSE(inWall && axisNormals) << "triangle " << t / 3 << " at " << v[0].transpose() << " lies in a wall across axis " << a;
        }
    }
}

enum class Rebuilds { Refined, Fanned, Mixed };

void PrintTo(Rebuilds r, std::ostream* os) {
    *os << (r == Rebuilds::Refined ? "refined" : r == Rebuilds::Fanned ? "fanned" : "mixed");
}

// The volume of the lattice cubes the surface passes through (those with
// corners inside and outside material), where alone it may leave the rays.
double surfaceCubesVolume(WorkPiece& piece) {
    modifier::Grid& grid = piece.surfaceGrid();
    const std::size_t s = grid.step;
    const Eigen::Vector3f d = piece.m_delta;
    std::size_t cubes = 0;
    for (std::size_t i = 0; i < piece.cellCounts[0]; ++i)
        for (std::size_t j = 0; j < piece.cellCounts[1]; ++j)
            for (std::size_t k = 0; k < piece.cellCounts[2]; ++k) {
                grid.clearInside();
                grid.cellOrigin = Eigen::Vector3f(float(8 * i) * d.x(), float(8 * j) * d.y(), float(8 * k) * d.z());
                piece.updateGrid(&grid, 8 * i, 8 * j, 8 * k);
                for (std::size_t x = 0; x < 8; x += s)
                    for (std::size_t y = 0; y < 8; y += s)
                        for (std::size_t z = 0; z < 8; z += s) {
                            int inside = 0;
                            for (int c = 0; c < 8; ++c)
                                inside += grid.point(x + s * (c & 1), y + s * ((c >> 1) & 1), z + s * ((c >> 2) & 1)).inside;
                            cubes += inside > 0 && inside < 8;
                        }
            }
    return double(cubes) * double(s * s * s) * double(d.x()) * double(d.y()) * double(d.z());
}

// For each ray family, the volume the surface encloses along lines beside
// the rays (off them by a small fraction of a spacing, clear of the
// surface's vertices on the rays) against the volume of the rays' segments,
// each line and ray standing for one spacing square. Where the surface
// leaves the rays' ends (the chamfers and corners it draws between rays, the
// rays a skip passes over) the two differ; the largest difference of the
// three, as a share of the volume of the cubes the surface passes through.
double volumeDifference(WorkPiece& piece) {
    const modifier::DexelData* families[3] = {piece.dexelsX.get(), piece.dexelsY.get(), piece.dexelsZ.get()};
    const std::size_t counts[3] = {piece.nx, piece.ny, piece.nz};
    double worst = 0.0;
    for (int a = 0; a < 3; ++a) {
        const int u = a == 0 ? 1 : 0, v = a == 2 ? 1 : 2;
        const double du = piece.m_delta[u], dv = piece.m_delta[v];
        std::vector<Eigen::Vector2d> feet;
        double rays = 0.0;
        for (std::size_t i = 0; i < counts[u]; ++i)
            for (std::size_t j = 0; j < counts[v]; ++j) {
                feet.emplace_back((double(i) + 0.0137) * du, (double(j) + 0.0291) * dv);
                for (const modifier::DexelSegment& s : families[a][i * counts[v] + j])
                    rays += double(s.m_upper.height) - double(s.m_lower.height);
            }
        double mesh = 0.0;
        for (double length : meshcheck::insideLengths(piece.surface, a, feet, std::max(du, dv))) mesh += length;
        worst = std::max(worst, std::fabs(mesh - rays) * du * dv);
    }
    const double shell = surfaceCubesVolume(piece);
    return worst == 0.0 ? 0.0 : worst / shell;
}

// Box stocks of one or two cells per axis at spacings 0.1 to 1.2, two at
// skip 1 and two at skip 2 for each, each cut six times by box tools turned
// up to 40 degrees about random axes: pockets from the top and, every third
// cut, a cavity inside. After every cut the surface is rebuilt (refined,
// fanned, or either at random) and must be closed; after the first it must
// also enclose the rays' volume within the lattice's reach.
class RandomTiltedCuts : public ::testing::TestWithParam<Rebuilds> {};

TEST_P(RandomTiltedCuts, SurfaceIsClosedAndHoldsTheRaysVolume) {
    const Rebuilds rebuilds = GetParam();
    std::mt19937 rng(20261217u + unsigned(rebuilds));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    // Fanned surfaces cut the corners of the cubes along every edge.
    const double allowed = rebuilds == Rebuilds::Refined ? 0.1 : 0.3;
    int cuts = 0;
    for (float spacing : {0.1f, 0.25f, 0.5f, 0.8f, 1.2f}) {
        for (std::uint64_t skip : {1u, 1u, 2u, 2u}) {
            float half[3];
            for (float& h : half) h = 0.5f * spacing * (8.0f * float(1 + rng() % 2) - 1.9f);
            auto piece = simtest::boxStock(half[0], half[1], half[2], spacing);
            ASSERT_TRUE(piece);
            piece->surfaceGrid().step = skip;
            piece->setDirty();
            if (rebuilds == Rebuilds::Mixed) rebuild(*piece, unit(rng) < 0.5f);
            for (int cut = 0; cut < 6; ++cut, ++cuts) {
                const bool cavity = cut % 3 == 2;
                const Eigen::Vector3f axis = Eigen::Vector3f(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).normalized();
                const matrix::Transform turn(Eigen::AngleAxisf(uniform(-0.7f, 0.7f), axis));
                const Eigen::Vector3f size(spacing * uniform(1.5f, 5.0f), spacing * uniform(1.5f, 5.0f),
                                           cavity ? spacing * uniform(1.5f, 3.0f) : half[2]);
                const Eigen::Vector3f at(0.7f * half[0] * uniform(-1, 1), 0.7f * half[1] * uniform(-1, 1),
                                         cavity ? 2.0f * half[2] * uniform(0.3f, 0.6f) - size.z()
                                                : 2.0f * half[2] * uniform(0.2f, 0.8f));
                cutBox(*piece, size, at, turn);
                const bool refine = rebuilds == Rebuilds::Refined || (rebuilds == Rebuilds::Mixed && unit(rng) < 0.5f);
                rebuild(*piece, refine);
                std::ostringstream where;
                where << "spacing " << piece->m_delta.transpose() << ", skip " << skip << ", cut " << cut;
                const ::testing::AssertionResult closed = meshcheck::isClosed(piece->surface);
                EXPECT_TRUE(closed) << where.str();
                // Later cuts leave walls thinner than a step between them,
                // whose rays hold material that no lattice point sees.
                const double difference = cut == 0 ? volumeDifference(*piece) : 0.0;
                EXPECT_LE(difference, allowed) << where.str();
                if (!closed || difference > allowed) break;
            }
        }
    }
    EXPECT_EQ(cuts, 120);
}

INSTANTIATE_TEST_SUITE_P(SurfaceClosure, RandomTiltedCuts,
                         ::testing::Values(Rebuilds::Refined, Rebuilds::Fanned, Rebuilds::Mixed));

}  // namespace
