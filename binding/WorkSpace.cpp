// Workspaces: the tools and pieces of one simulation and its step.

#include "com_korvalent_pqm_WQmLibrary.h"

extern "C" {

// Splitting a piece through its workspace is not provided; the entry point
// does nothing.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1splitPiece(JNIEnv*, jclass, jlong,
                                                                               jlong) {}

}  // extern "C"
