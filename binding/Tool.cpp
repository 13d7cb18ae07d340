// Tools outside any workspace, and the settings of every tool.

#include "com_korvalent_pqm_WQmLibrary.h"

#include "binding/JniCall.h"
#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"

using binding::isTrue;
using binding::toJboolean;
using binding::withHandle;
using modifier::Tool;

extern "C" {

// Creates a tool that belongs to its Java handle, and changes the settings of any tool, including
// those made by WorkSpace_createTool. Both kinds of handle hold the address of a Tool, so the same
// setters serve them. Disposal first asks whether a workspace holds the tool.
JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newTool(JNIEnv*, jclass, jlong shape,
                                                                  jfloat precision) {
    // The precision comes from the caller, while WorkSpace_createTool uses that of its workspace.
    // No name or colour is set here either.
    return withHandle<parametric::JParametric>("newTool", shape, [&](parametric::JParametric& s) {
        // Null (handle 0) for a shape kind that has no tool.
        return binding::toHandle(Tool::build(&s, precision).release());
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeTool(JNIEnv*, jclass, jlong tool) {
    // A refused tool is left untouched and its handle stays valid; WorkSpace_removeTool has to
    // come first.
    withHandle<Tool>("disposeTool", tool, [](Tool& t) {
        // A tool a workspace holds dies with the workspace, or comes back by removing it.
        if (!t.refusedAsOwned("disposeTool", "tool")) delete &t;
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Tool_1setActive(JNIEnv*, jclass, jlong tool,
                                                                         jboolean active) {
    // Only JNI_TRUE activates the tool; any other value deactivates it.
    withHandle<Tool>("Tool_setActive", tool, [&](Tool& t) { t.setActive(isTrue(active)); });
}

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_Tool_1isActive(JNIEnv*, jclass, jlong tool) {
    return withHandle<Tool>("Tool_isActive", tool, [](Tool& t) { return toJboolean(t.active); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Tool_1setColor(JNIEnv*, jclass, jlong tool, jfloat r,
                                                                        jfloat g, jfloat b) {
    withHandle<Tool>("Tool_setColor", tool, [&](Tool& t) { t.setColor(geom::Color(r, g, b)); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_Tool_1setSweptGap(JNIEnv*, jclass, jlong tool,
                                                                           jfloat gap) {
    // The gap is stored directly in the field, with no range check at this point.
    withHandle<Tool>("Tool_setSweptGap", tool, [&](Tool& t) { t.sweptGap = gap; });
}

}  // extern "C"
