// The surface a fixed machining session produces, byte for byte: a digest of
// every position, normal and colour after each rebuild, the triangle count
// and the memory figure, as made before the rebuild was sped up. A faster
// rebuild must make the very same surfaces.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/tools/Tool.h"
#include "surface/Grid.h"

namespace {

using Eigen::Vector3f;
using modifier::WorkPiece;

// FNV-1a over the bytes of a run of values.
template <typename T>
void digest(std::uint64_t& h, const std::vector<T>& values) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0, n = values.size() * sizeof(T); i < n; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
}

struct Session {
    std::uint64_t hash = 1469598103934665603ull;
    std::size_t rebuilds = 0;

    void rebuild(WorkPiece& piece, bool all) {
        testlog::captureLog([&] { piece.createGridFaces(all); });
        digest(hash, piece.surface.vertices);
        digest(hash, piece.surface.normals);
        digest(hash, piece.surface.colours);
        ++rebuilds;
    }
};

// A flat end mill and a ball end mill sweep a pocket, a slot and a ramp into
// a 24 x 20 x 10 mm block at 0.4 mm, the surface rebuilt every few moves as
// an application redraws, at skips 1 and 2, then refined, then fanned again
// around refined cells.
TEST(SurfaceDigest, SessionMakesTheSameSurfacesAsBefore) {
    std::unique_ptr<WorkPiece> stock;
    std::unique_ptr<modifier::Tool> flat, ball;
    modifier::WorkSpace ws(0.01f);
    testlog::captureLog([&] {
        parametric::JBox block(12.0f, 10.0f, 5.0f);
        stock = WorkPiece::build(&block, Vector3f(0.4f, 0.4f, 0.4f));
        parametric::JCylinder endMill(1.5f, 12.0f);
        flat = modifier::Tool::build(&endMill, ws.getPrecision());
        parametric::JSphere sphere(1.2f);
        ball = modifier::Tool::build(&sphere, ws.getPrecision());
    });
    ASSERT_TRUE(stock && flat && ball);
    WorkPiece& piece = *stock;
    modifier::Tool* tools[2] = {flat.get(), ball.get()};
    tools[0]->setColor(geom::Color(1.0f, 0.0f, 0.0f));
    tools[1]->setColor(geom::Color(0.0f, 0.0f, 1.0f));
    ws.addPiece(stock.release());
    ws.addTool(flat.release());
    ws.addTool(ball.release());

    Session s;
    s.rebuild(piece, false);
    // Tool tips in the block's frame (the block stands on z = 0, centred).
    auto move = [&](int tool, const Vector3f& tip) {
        matrix::Transform pose = matrix::Transform::Identity();
        pose.translation() = tip;
        tools[tool]->setTransform(pose);
        matrix::Transform away = matrix::Transform::Identity();
        away.translation() = Vector3f(0.0f, 0.0f, 100.0f);
        tools[1 - tool]->setTransform(away);
        testlog::captureLog([&] { ws.performWork(); });
    };
    const std::vector<Vector3f> pocket = {{-8, -6, 12}, {-8, -6, 8},  {6, -6, 8},   {6, -3.5f, 8},
                                          {-8, -3.5f, 8}, {-8, -1, 7.3f}, {6, -1, 7.3f}, {6, 1.5f, 7.3f},
                                          {-8, 1.5f, 7.3f}, {-8, 1.5f, 12}};
    for (std::size_t i = 0; i < pocket.size(); ++i) {
        move(0, pocket[i]);
        if (i % 3 == 2) s.rebuild(piece, false);
    }
    s.rebuild(piece, false);

    piece.surfaceGrid().step = 2;
    piece.setDirty();
    s.rebuild(piece, false);
    piece.surfaceGrid().step = 1;
    piece.setDirty();
    s.rebuild(piece, false);

    // A slot with the ball, then a ramp, redrawn after each move.
    const std::vector<Vector3f> slot = {{-10, 5, 12}, {-10, 5, 8.6f}, {9, 5, 8.6f}, {9, 7.7f, 8.6f}, {9, 7.7f, 12}};
    for (const Vector3f& tip : slot) {
        move(1, tip);
        s.rebuild(piece, false);
    }
    s.rebuild(piece, true);
    for (float x = -6.0f; x <= 4.0f; x += 0.2f) move(1, Vector3f(x, -4.0f, 9.0f - 0.15f * (x + 6.0f)));
    s.rebuild(piece, false);
    move(0, Vector3f(0.0f, 0.0f, 12.0f));
    move(0, Vector3f(0.0f, 0.0f, 6.5f));
    s.rebuild(piece, false);

    EXPECT_EQ(s.rebuilds, 15u);
    EXPECT_EQ(piece.getTriangleCount(), 13310u);
    EXPECT_EQ(piece.getMemoryUsage(), 2663032u);
    EXPECT_EQ(s.hash, 18368361876403449294ull);
}

// Box tools turned so that their faces pass through lattice points, where
// rays of different families disagree by a rounding: the rebuilds move ray
// ends that cells rebuilt before (or not at all) read, and those follow.
TEST(SurfaceDigest, MovedRayEndsMakeTheSameSurfacesAsBefore) {
    // The turns are given as matrices (those of Eigen::AngleAxisf about the
    // normalised axes), so that the surfaces do not depend on the C
    // library's sine and cosine, which differ in their last bits between
    // platforms.
    struct TiltedCut {
        float lattice[3], rotation[9], halfX;
    };
    const TiltedCut cuts[] = {
        {{8, 8, 5},
         {0x1.b2cd18p-1f, -0x1.50f568p-2f, -0x1.a6e108p-2f, 0x1.17c2d8p-2f, 0x1.e2dae2p-1f, -0x1.8466c4p-3f, 0x1.ceb608p-2f, 0x1.8b1884p-5f, 0x1.c81472p-1f},
         0x1.8459dcp-1f},
        {{8, 8, 11},
         {0x1.5bc202p-1f, -0x1.16c7e4p-1f, -0x1.f7f186p-2f, 0x1.cf8872p-2f, 0x1.ad5c34p-1f, -0x1.3657b4p-2f, 0x1.27cab4p-1f, -0x1.1549p-6f, 0x1.a1d2b6p-1f},
         0x1.7839d4p+0f},
        {{4, 6, 8},
         {0x1.86203p-1f, -0x1.3329fep-1f, 0x1.f389ep-3f, 0x1.4b89fep-1f, 0x1.66495cp-1f, -0x1.34e96ap-2f, 0x1.51597p-7f, 0x1.8d1d5ap-2f, 0x1.d7e6d4p-1f},
         0x1.5d0b54p-1f},
        {{12, 7, 6},
         {0x1.6f8702p-1f, -0x1.634d7p-1f, 0x1.cc5664p-5f, 0x1.406cacp-1f, 0x1.372edcp-1f, -0x1.f48c7cp-2f, 0x1.386208p-2f, 0x1.8b51a8p-2f, 0x1.bdbbf4p-1f},
         0x1.05f98p-1f},
        {{9, 8, 9},
         {0x1.93d3a2p-1f, -0x1.985ce8p-3f, -0x1.29bbep-1f, 0x1.00082cp-1f, 0x1.843f96p-1f, 0x1.ac465cp-2f, 0x1.6e2544p-2f, -0x1.3dc7e6p-1f, 0x1.6545c6p-1f},
         0x1.20cd7p-1f},
        {{9, 7, 8},
         {0x1.f8bd34p-1f, -0x1.3c2092p-3f, 0x1.0db068p-4f, 0x1.aa37d4p-4f, 0x1.bd7afp-1f, 0x1.ed5e1ap-2f, -0x1.0da306p-3f, -0x1.df5aeap-2f, 0x1.bf62fp-1f},
         0x1.434ebcp+0f},
    };
    std::unique_ptr<WorkPiece> piece;
    testlog::captureLog([&] {
        parametric::JBox cube(7.0f, 7.0f, 7.0f);
        piece = WorkPiece::build(&cube, Vector3f(1.0f, 1.0f, 1.0f));
    });
    ASSERT_TRUE(piece);
    Session s;
    s.rebuild(*piece, false);
    int n = 0;
    for (const TiltedCut& c : cuts) {
        const Vector3f at =
            piece->gridOrigin + Vector3f(c.lattice[0], c.lattice[1], c.lattice[2]).cwiseProduct(piece->m_delta);
        modifier::BoxTool tool(c.halfX, 2.0f, 10.0f);
        matrix::Transform rel = matrix::Transform::Identity();
        rel.translation() = at;
        rel.linear() = Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(c.rotation);
        testlog::captureLog([&] { tool.cut(*piece, rel, matrix::Transform::Identity()); });
        if (++n % 2 == 0) s.rebuild(*piece, false);
    }
    s.rebuild(*piece, true);
    piece->setDirty();
    s.rebuild(*piece, false);
    piece->surfaceGrid().step = 2;
    piece->setDirty();
    s.rebuild(*piece, false);

    EXPECT_EQ(s.rebuilds, 7u);
    EXPECT_EQ(piece->getTriangleCount(), 668u);
    EXPECT_EQ(piece->getMemoryUsage(), 250464u);
    EXPECT_EQ(s.hash, 11885004601988444128ull);
}

}  // namespace
