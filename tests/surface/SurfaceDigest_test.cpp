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
    struct TiltedCut {
        float lattice[3], axis[3], angle, halfX;
    };
    const TiltedCut cuts[] = {
        {{8, 8, 5}, {0x1.63854p-3f, -0x1.432232p-1f, 0x1.c20e8p-2f}, 0x1.242ee4p-1f, 0x1.8459dcp-1f},
        {{8, 8, 11}, {-0x1.7baac8p-3f, 0x1.62e104p-1f, -0x1.4ac48cp-1f}, -0x1.ae716cp-1f, 0x1.7839d4p+0f},
        {{4, 6, 8}, {-0x1.b271d4p-2f, -0x1.26693p-3f, -0x1.89049ep-1f}, -0x1.9d27p-1f, 0x1.5d0b54p-1f},
        {{12, 7, 6}, {0x1.02daf4p-1f, -0x1.2689d8p-3f, 0x1.867e78p-1f}, 0x1.dbff08p-1f, 0x1.05f98p-1f},
        {{9, 8, 9}, {-0x1.b46fdep-1f, -0x1.8a8008p-1f, 0x1.25d69cp-1f}, 0x1.cc46e8p-1f, 0x1.20cd7p-1f},
        {{9, 7, 8}, {0x1.c470e8p-1f, -0x1.784588p-3f, -0x1.ec536p-3f}, -0x1.0d48ccp-1f, 0x1.434ebcp+0f}};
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
        const Vector3f axis = Vector3f(c.axis[0], c.axis[1], c.axis[2]).normalized();
        modifier::BoxTool tool(c.halfX, 2.0f, 10.0f);
        matrix::Transform rel = matrix::Transform::Identity();
        rel.translation() = at;
        rel = rel * matrix::Transform(Eigen::AngleAxisf(c.angle, axis));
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
