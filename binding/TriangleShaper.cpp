// A triangle shaper that the library does not provide: these entry points
// exist for the application's sake and do nothing.

#include "com_korvalent_pqm_WQmLibrary.h"

extern "C" {

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newPieceTriShaper(JNIEnv*, jclass, jlong,
                                                                            jfloat) {
    return 0;
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newTriangleShaper(JNIEnv*, jclass) {
    return 0;
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_TriangleShaper_1setBounds(
    JNIEnv*, jclass, jlong, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat) {}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_TriangleShaper_1addFace(
    JNIEnv*, jclass, jlong, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat) {}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeTriangleShaper(JNIEnv*, jclass, jlong) {}

}  // extern "C"
