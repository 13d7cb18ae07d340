// Poses of tools and pieces, as column-major 4x4 float matrices.

#include "com_korvalent_pqm_WQmLibrary.h"

#include "binding/JniCall.h"
#include "simulation/WorkItem.h"

using binding::withHandle;
using modifier::WorkItem;

namespace {

constexpr jsize kPoseFloats = 16;

// Only an array of exactly 16 floats is a pose; anything else is ignored.
bool isPoseArray(JNIEnv* env, jfloatArray matrix) {
    return matrix != nullptr && env->GetArrayLength(matrix) == kPoseFloats;
}

}  // namespace

extern "C" {

// Tools and pieces both come here: each is a WorkItem at the address its handle holds.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_RS_1setTransform(JNIEnv* env, jclass, jlong item,
                                                                          jfloatArray matrix) {
    withHandle<WorkItem>("RS_setTransform", item, [&](WorkItem& w) {
        if (!isPoseArray(env, matrix)) return;
        float m[kPoseFloats];
        env->GetFloatArrayRegion(matrix, 0, kPoseFloats, m);
        if (env->ExceptionCheck()) return;
        w.setTransform(m);
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_RS_1getTransform(JNIEnv* env, jclass, jlong item,
                                                                          jfloatArray matrix) {
    withHandle<WorkItem>("RS_getTransform", item, [&](WorkItem& w) {
        if (!isPoseArray(env, matrix)) return;
        env->SetFloatArrayRegion(matrix, 0, kPoseFloats, w.pose.data());
    });
}

}  // extern "C"
