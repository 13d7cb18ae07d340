// Point lists: plane polygons built from Java, and their points read back as
// Java point objects.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <cstddef>
#include <iostream>
#include <mutex>

#include "binding/JniCall.h"
#include "geometry/DiagnosticLog.h"
#include "geometry/J2DPoint.h"
#include "geometry/PointList.h"

using binding::guarded;
using binding::withHandle;
using parametric::PointList;

namespace {

constexpr const char* kPointClass = "com/korvalent/geometry/parametric/utils/W2DPoint";

// The Java point class (a global reference, kept for the life of the
// library) and its constructor, looked up on the first call that finds
// both; false with a line when either is missing, the lookup's Java
// exception left pending and nothing kept.
bool pointClass(JNIEnv* env, jclass& cls, jmethodID& ctor) {
    static std::mutex lock;
    static jclass cachedClass = nullptr;
    static jmethodID cachedCtor = nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    if (cachedClass == nullptr) {
        const jclass local = env->FindClass(kPointClass);
        if (local == nullptr) {
            geom::diagnosticLog() << "Unable to find class" << std::endl;
            return false;
        }
        const jmethodID found = env->GetMethodID(local, "<init>", "(DD)V");
        if (found == nullptr) {
            geom::diagnosticLog() << "Unable to find ctor" << std::endl;
            env->DeleteLocalRef(local);
            return false;
        }
        const jclass global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        if (global == nullptr) return false;  // out of memory, with the JVM's exception pending
        cachedClass = global;
        cachedCtor = found;
    }
    cls = cachedClass;
    ctor = cachedCtor;
    return true;
}

// A new Java point (x, y), or null (see pointClass).
jobject newJavaPoint(JNIEnv* env, const parametric::J2DPoint& p) {
    jclass cls = nullptr;
    jmethodID ctor = nullptr;
    if (!pointClass(env, cls, ctor)) return nullptr;
    return env->NewObject(cls, ctor, static_cast<jdouble>(p.x), static_cast<jdouble>(p.y));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newPointList(JNIEnv*, jclass) {
    return guarded("newPointList", [] { return binding::toHandle(new PointList()); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_PointList_1add(JNIEnv*, jclass, jlong list, jfloat x,
                                                                        jfloat y) {
    withHandle<PointList>("PointList_add", list, [&](PointList& points) { points.add(x, y); });
}

JNIEXPORT jint JNICALL Java_com_korvalent_pqm_WQmLibrary_PointList_1getPointCount(JNIEnv*, jclass,
                                                                                  jlong list) {
    return withHandle<PointList>("PointList_getPointCount", list,
                                 [](PointList& points) { return static_cast<jint>(points.number()); });
}

JNIEXPORT jobject JNICALL Java_com_korvalent_pqm_WQmLibrary_PointList_1getPoint(JNIEnv* env, jclass, jlong list,
                                                                                jint index) {
    return withHandle<PointList>("PointList_getPoint", list, [&](PointList& points) -> jobject {
        if (index < 0 || static_cast<std::size_t>(index) >= points.number()) {
            geom::diagnosticLog() << "PointList_getPoint: index " << index << " out of range for " << points.number()
                      << " points" << std::endl;
            return nullptr;
        }
        return newJavaPoint(env, *points.p(index));
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposePointList(JNIEnv*, jclass, jlong list) {
    withHandle<PointList>("disposePointList", list, [](PointList& points) { delete &points; });
}

}  // extern "C"
