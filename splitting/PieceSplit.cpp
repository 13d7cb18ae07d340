// Splitting pieces: by a plane, by the part connected to an inner point
// along one ray family, and by the part connected to it in space.
//
// The result array is checked before the piece is touched: a split whose
// result Java could not receive would lose the moved material.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <cstddef>

#include <Eigen/Core>

#include "binding/JniCall.h"
#include "simulation/WorkPiece.h"
#include "splitting/SplitterPieceDexel.h"
#include "splitting/SplitterPlane.h"
#include "splitting/SplitterProfile.h"

using binding::isTrue;
using binding::reportFailure;
using binding::toHandle;
using binding::withHandle;
using modifier::WorkPiece;

namespace {

// Whether the array can take the two handles; a line in the log if not.
bool resultArrayUsable(JNIEnv* env, jlongArray result, const char* function) {
    if (result == nullptr) {
        reportFailure(function, "no result array");
        return false;
    }
    if (env->GetArrayLength(result) != 2) {
        reportFailure(function, "the result array must have two elements");
        return false;
    }
    return true;
}

void writeResult(JNIEnv* env, jlongArray result, WorkPiece* first, WorkPiece* second) {
    const jlong pair[2] = {toHandle(first), toHandle(second)};
    env->SetLongArrayRegion(result, 0, 2, pair);
}

// The profile and connected-part splits: the piece in element 0, the new
// piece (or 0) in element 1.
template <typename Splitter, typename... Args>
jboolean splitAtPoint(JNIEnv* env, const char* function, WorkPiece& piece, jlongArray result, Args... args) {
    if (!resultArrayUsable(env, result, function)) return JNI_FALSE;
    Splitter splitter(&piece, args...);
    if (!splitter.hasPoint()) return JNI_FALSE;  // the splitter logged why
    WorkPiece* made = splitter.split(false).release();  // Java owns it from here
    writeResult(env, result, &piece, made);
    return JNI_TRUE;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1splitPlane(JNIEnv* env, jclass, jlong piece,
                                                                               jboolean cut, jdouble a, jdouble b,
                                                                               jdouble c, jdouble d,
                                                                               jlongArray result) {
    const char* function = "Piece_splitPlane";
    return withHandle<WorkPiece>(function, piece, [&](WorkPiece& p) -> jboolean {
        if (!resultArrayUsable(env, result, function)) return JNI_FALSE;
        if (!modifier::SplitterPlane::acceptsPlane(a, b, c, d)) {
            reportFailure(function, "the plane's coefficients are not finite single-precision values");
            return JNI_FALSE;
        }
        modifier::SplitterPlane splitter(a, b, c, d, &p);
        WorkPiece* first = nullptr;
        WorkPiece* second = nullptr;
        splitter.split(first, second, isTrue(cut));
        writeResult(env, result, first, second);
        return JNI_TRUE;
    });
}

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1splitProfile(JNIEnv* env, jclass, jlong piece,
                                                                                 jint family, jfloat x, jfloat y,
                                                                                 jfloat z, jboolean,
                                                                                 jlongArray result) {
    const char* function = "Piece_splitProfile";
    return withHandle<WorkPiece>(function, piece, [&](WorkPiece& p) {
        // A negative index widens to a huge one, which counts as Z.
        const auto index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(family));
        return splitAtPoint<modifier::SplitterProfile>(env, function, p, result, index, Eigen::Vector3f(x, y, z));
    });
}

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Piece_1splitPiece(JNIEnv* env, jclass, jlong piece,
                                                                               jfloat x, jfloat y, jfloat z,
                                                                               jboolean, jlongArray result) {
    const char* function = "Piece_splitPiece";
    return withHandle<WorkPiece>(function, piece, [&](WorkPiece& p) {
        return splitAtPoint<modifier::SplitterPieceDexel>(env, function, p, result, Eigen::Vector3f(x, y, z));
    });
}

}  // extern "C"
