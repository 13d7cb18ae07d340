// The surface entry points, called as the JVM calls them (they read no Java
// object, so they get no JNI environment).

#include <gtest/gtest.h>

#include "com_korvalent_pqm_WQmLibrary.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

namespace {

using modifier::WorkPiece;

jlong handle(WorkPiece& p) { return static_cast<jlong>(reinterpret_cast<std::intptr_t>(&p)); }

void setSkip(WorkPiece& p, jint n) { Java_com_korvalent_pqm_WQmLibrary_Piece_1setSkip(nullptr, nullptr, handle(p), n); }

void updateFaces(WorkPiece& p, jboolean all) {
    testlog::captureLog([&] { Java_com_korvalent_pqm_WQmLibrary_Piece_1updateFaces(nullptr, nullptr, handle(p), all); });
}

jlong triangleCount(WorkPiece& p) {
    return Java_com_korvalent_pqm_WQmLibrary_Piece_1getTriangleCount(nullptr, nullptr, handle(p));
}

TEST(PieceSurfaceJni, SkipSetsTheStepAndFlagsEveryCell) {
    auto piece = simtest::boxStock(10, 10, 10, 1.0f);
    struct Case {
        jint n;
        std::uint64_t step;
        bool dirty;
    };
    // From step 1: 3 keeps 1 but flags the cells; 8 sets 8; 100 keeps 8 and
    // flags; 8 again does nothing; -1 keeps 8 and flags; 0 sets 1; 2 and 4.
    const Case cases[] = {{3, 1, true}, {8, 8, true}, {100, 8, true}, {8, 8, false},
                          {-1, 8, true}, {0, 1, true}, {1, 1, false}, {2, 2, true}, {4, 4, true}};
    for (const Case& c : cases) {
        simtest::clearDirty(*piece);
        setSkip(*piece, c.n);
        EXPECT_EQ(piece->surfaceGrid().step, c.step) << c.n;
        EXPECT_EQ(simtest::dirtyCells(*piece).size(), c.dirty ? piece->cellCount() : 0u) << c.n;
    }
}

TEST(PieceSurfaceJni, OnlyJniTrueRebuildsEveryCellRefined) {
    auto piece = simtest::boxStock(10, 10, 10, 1.0f);
    EXPECT_EQ(triangleCount(*piece), 0);
    updateFaces(*piece, JNI_FALSE);
    EXPECT_EQ(triangleCount(*piece), 2132);
    updateFaces(*piece, 2);  // not JNI_TRUE: nothing is dirty, nothing changes
    EXPECT_EQ(triangleCount(*piece), 2132);
    updateFaces(*piece, JNI_TRUE);
    EXPECT_GT(triangleCount(*piece), 2132);  // the box's edges and corners refined
    EXPECT_EQ(std::size_t(triangleCount(*piece)) * 3, piece->surface.vertexCount());
}

TEST(PieceSurfaceJni, ZeroHandleDoesNothing) {
    Java_com_korvalent_pqm_WQmLibrary_Piece_1setSkip(nullptr, nullptr, 0, 4);
    Java_com_korvalent_pqm_WQmLibrary_Piece_1updateFaces(nullptr, nullptr, 0, JNI_TRUE);
    EXPECT_EQ(Java_com_korvalent_pqm_WQmLibrary_Piece_1getTriangleCount(nullptr, nullptr, 0), 0);
}

}  // namespace
