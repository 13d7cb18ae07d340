// Shapes: the parametric solids that tools and stock are built from.

#include "com_korvalent_pqm_WQmLibrary.h"

#include "binding/JniCall.h"
#include "geometry/JParametric.h"
#include "geometry/J2DProfileList.h"

using binding::guarded;
using binding::toHandle;
using binding::withHandle;
using parametric::J2DProfileList;
using parametric::JParametric;

namespace {

// A new shape as a handle to its JParametric part, the type disposeParametric takes.
template <typename Make>
jlong newShape(const char* function, Make make) {
    // The pointer is converted to JParametric before its address becomes the handle, because a
    // base part may lie at another address than the whole object and fromHandle restores the
    // pointer without adjusting it. make() runs inside guarded, so a constructor that throws gives
    // handle 0.
    return guarded(function, [&] { return toHandle<JParametric>(make()); });
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newBox(JNIEnv*, jclass, jfloat x, jfloat y,
                                                                 jfloat z) {
    // The sizes go to the constructor as they come; this layer applies no range check to them.
    return newShape("newBox", [&] { return new parametric::JBox(x, y, z); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newSphere(JNIEnv*, jclass, jfloat r) {
    return newShape("newSphere", [&] { return new parametric::JSphere(r); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newCylinder(JNIEnv*, jclass, jfloat r, jfloat h) {
    return newShape("newCylinder", [&] { return new parametric::JCylinder(r, h); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newCone(JNIEnv*, jclass, jfloat r, jfloat h) {
    return newShape("newCone", [&] { return new parametric::JCone(r, h); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newRhombus(JNIEnv*, jclass, jfloat a, jfloat b,
                                                                     jfloat c) {
    return newShape("newRhombus", [&] { return new parametric::JRhombus(a, b, c); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newExtrusion(JNIEnv*, jclass, jlong profileList,
                                                                       jfloat height) {
    // The input is a profile handle, so withHandle replaces newShape here. A 0 profile gives 0
    // without a log line, whereas a constructor that throws leaves one.
    return withHandle<J2DProfileList>("newExtrusion", profileList, [&](J2DProfileList& profile) {
        // The explicit JParametric keeps this handle interchangeable with those that newShape
        // makes.
        return toHandle<JParametric>(new parametric::JExtrusion(profile, height));
    });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newRevolution(JNIEnv*, jclass, jlong profileList) {
    return withHandle<J2DProfileList>("newRevolution", profileList, [&](J2DProfileList& profile) {
        // The same conversion to the base type is needed here, since disposeParametric reads every
        // shape handle as a JParametric.
        return toHandle<JParametric>(new parametric::JRevolution(profile));
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeParametric(JNIEnv*, jclass, jlong shape) {
    // One function destroys every kind of shape through the base type, which requires a virtual
    // destructor in JParametric. A handle to anything else, such as a profile list, must not be
    // passed.
    withHandle<JParametric>("disposeParametric", shape, [](JParametric& s) { delete &s; });
}

}  // extern "C"
