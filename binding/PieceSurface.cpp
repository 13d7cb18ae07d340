// Piece surfaces: rebuild, drawing, triangle count and skip.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <cstdint>

#include "binding/JniCall.h"
#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

using binding::isTrue;
using binding::withHandle;
using modifier::WorkPiece;

extern "C" {

// Rebuilds, draws and counts the surface of a piece, and changes the step of its surface grid. A
// new step marks the piece dirty.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1updateFaces(JNIEnv*, jclass, jlong piece,
                                                                            jboolean all) {
    withHandle<WorkPiece>("Piece_updateFaces", piece, [&](WorkPiece& p) { p.createGridFaces(isTrue(all)); });
}

// The trailing jint is part of the Java signature and has no effect on drawing.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1render(JNIEnv*, jclass, jlong piece, jint) {
    withHandle<WorkPiece>("Piece_render", piece, [](WorkPiece& p) { p.render(); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1getTriangleCount(JNIEnv*, jclass, jlong piece) {
    return withHandle<WorkPiece>("Piece_getTriangleCount", piece,
                                 [](WorkPiece& p) { return static_cast<jlong>(p.getTriangleCount()); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1setSkip(JNIEnv*, jclass, jlong piece, jint n) {
    withHandle<WorkPiece>("Piece_setSkip", piece, [&](WorkPiece& p) {
        // Both sides are widened to 64 bits so that a negative n is not compared as a large
        // unsigned value. The test uses n before skipStep has mapped it, so a value that skipStep
        // alters marks the piece dirty on every call.
        if (static_cast<std::int64_t>(n) == static_cast<std::int64_t>(p.surfaceGrid().step)) return;
        p.surfaceGrid().step = modifier::skipStep(n);
        p.setDirty();
    });
}

}  // extern "C"
