// Pieces: tri-dexel stock built from a shape.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <Eigen/Core>

#include "binding/JniCall.h"
#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"

using binding::isTrue;
using binding::toJboolean;
using binding::withHandle;
using modifier::WorkPiece;

extern "C" {

// Builds a piece from a shape and lets Java switch, colour, measure and destroy it through its
// handle. The handle owns the piece until a workspace takes it, and disposal depends on that
// state. Flags coming from Java are true only for JNI_TRUE, and the calls that return a value give
// zero for a 0 handle or a failure.
JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newPiece(JNIEnv*, jclass, jlong shape,
                                                                   jfloat spacing) {
    // The single spacing serves all three axes: 0.5 becomes (0.5, 0.5, 0.5). A 0 shape handle
    // returns 0 before anything is built.
    return withHandle<parametric::JParametric>("newPiece", shape, [&](parametric::JParametric& s) {
        // Null (handle 0) when the shape or the spacing cannot be sized.
        return binding::toHandle(WorkPiece::build(&s, Eigen::Vector3f(spacing, spacing, spacing)).release());
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposePiece(JNIEnv*, jclass, jlong piece) {
    // When refusedAsOwned returns true the piece stays alive and its handle remains usable. After
    // a delete the handle must not be used again, since withHandle filters out only 0.
    withHandle<WorkPiece>("disposePiece", piece, [](WorkPiece& p) {
        // A piece a workspace holds dies with the workspace, or comes back by removing it.
        if (!p.refusedAsOwned("disposePiece", "piece")) delete &p;
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1setActive(JNIEnv*, jclass, jlong piece,
                                                                          jboolean active) {
    withHandle<WorkPiece>("Piece_setActive", piece, [&](WorkPiece& p) { p.setActive(isTrue(active)); });
}

// JNI_FALSE is also the answer for a 0 handle, so it does not prove that an inactive piece exists.
JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1isActive(JNIEnv*, jclass, jlong piece) {
    return withHandle<WorkPiece>("Piece_isActive", piece, [](WorkPiece& p) { return toJboolean(p.active); });
}

// Adding the piece to a workspace sets its colour to silver, so a colour meant to last has to be
// set after WorkSpace_addPiece.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1setColor(JNIEnv*, jclass, jlong piece,
                                                                         jfloat r, jfloat g, jfloat b) {
    withHandle<WorkPiece>("Piece_setColor", piece, [&](WorkPiece& p) { p.setColor(geom::Color(r, g, b)); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1setToolColorsEnabled(JNIEnv*, jclass,
                                                                                     jlong piece,
                                                                                     jboolean enabled) {
    // WorkSpace_addPiece turns this flag on, so a false set before the piece is added is lost.
    withHandle<WorkPiece>("Piece_setToolColorsEnabled", piece,
                          [&](WorkPiece& p) { p.toolColorsEnabled = isTrue(enabled); });
}

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1isToolColorsEnabled(JNIEnv*, jclass,
                                                                                        jlong piece) {
    return withHandle<WorkPiece>("Piece_isToolColorsEnabled", piece,
                                 [](WorkPiece& p) { return toJboolean(p.toolColorsEnabled); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1getMemoryUsage(JNIEnv*, jclass,
                                                                                jlong piece) {
    // The count is cast to the signed 64-bit jlong that Java receives.
    return withHandle<WorkPiece>("Piece_getMemoryUsage", piece,
                                 [](WorkPiece& p) { return static_cast<jlong>(p.getMemoryUsage()); });
}

}  // extern "C"
