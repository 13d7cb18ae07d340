// Point lists: plane polygons built from Java, and their points read back as
// Java point objects.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <cstddef>
#include <iostream>

#include "binding/JniCall.h"
#include "geometry/J2DPoint.h"
#include "geometry/PointList.h"

using binding::guarded;
using binding::withHandle;
using parametric::PointList;

namespace {

constexpr const char* kPointClass = "com/korvalent/geometry/parametric/utils/W2DPoint";

// A new Java point (x, y), or null with a line when the class or its
// constructor cannot be found; the lookup's Java exception stays pending.
jobject newJavaPoint(JNIEnv* env, const parametric::J2DPoint& p) {
    const jclass pointClass = env->FindClass(kPointClass);
    if (pointClass == nullptr) {
        std::cout << "Unable to find class" << std::endl;
        return nullptr;
    }
    const jmethodID ctor = env->GetMethodID(pointClass, "<init>", "(DD)V");
    jobject point = nullptr;
    if (ctor == nullptr) {
        std::cout << "Unable to find ctor" << std::endl;
    } else {
        point = env->NewObject(pointClass, ctor, static_cast<jdouble>(p.x), static_cast<jdouble>(p.y));
    }
    env->DeleteLocalRef(pointClass);
    return point;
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
            std::cout << "PointList_getPoint: index " << index << " out of range for " << points.number()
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
