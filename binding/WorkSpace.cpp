// Workspaces: the tools and pieces of one simulation and its step.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <memory>
#include <string>

#include "binding/JniCall.h"
#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"

using binding::fromHandle;
using binding::guarded;
using binding::toHandle;
using binding::withHandle;
using modifier::Tool;
using modifier::WorkPiece;
using modifier::WorkSpace;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newWorkSpace(JNIEnv*, jclass, jfloat precision) {
    return guarded("newWorkSpace", [&] { return toHandle(new WorkSpace(precision)); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeWorkSpace(JNIEnv*, jclass, jlong workSpace) {
    withHandle<WorkSpace>("disposeWorkSpace", workSpace, [](WorkSpace& ws) { delete &ws; });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1createTool(JNIEnv* env, jclass,
                                                                                jlong workSpace,
                                                                                jstring name, jlong shape) {
    return withHandle<WorkSpace>("WorkSpace_createTool", workSpace, [&](WorkSpace& ws) -> jlong {
        if (shape == 0) return 0;
        // A name that cannot be read leaves the tool unnamed.
        std::string toolName = binding::JniChars(env, name).str();
        std::unique_ptr<Tool> tool = Tool::build(fromHandle<parametric::JParametric>(shape), ws.getPrecision());
        if (!tool) return 0;  // a shape kind that has no tool
        tool->name = std::move(toolName);
        tool->setColor(geom::COLOR_RED);
        // The workspace takes the tool only once it has made room for it.
        if (!ws.addTool(tool.get())) return 0;
        return toHandle(tool.release());
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1addPiece(JNIEnv* env, jclass,
                                                                             jlong workSpace, jstring name,
                                                                             jlong piece) {
    withHandle<WorkSpace>("WorkSpace_addPiece", workSpace, [&](WorkSpace& ws) {
        // A name that cannot be read leaves the piece out of the workspace.
        const binding::JniChars pieceName(env, name);
        if (piece == 0 || pieceName.chars() == nullptr) return;
        WorkPiece* const p = fromHandle<WorkPiece>(piece);
        // A piece some workspace holds is refused before any of it changes.
        if (p->refusedAsOwned("WorkSpace_addPiece", "piece")) return;
        p->toolColorsEnabled = true;
        p->setColor(geom::COLOR_SILVER);
        p->name = pieceName.chars();
        ws.addPiece(p);
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1removeTool(JNIEnv*, jclass,
                                                                               jlong workSpace, jlong tool) {
    withHandle<WorkSpace>("WorkSpace_removeTool", workSpace, [&](WorkSpace& ws) {
        // Back to the Java handle, which owns the tool again.
        if (tool != 0) ws.removeTool(fromHandle<Tool>(tool)).release();
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1removePiece(JNIEnv*, jclass,
                                                                                jlong workSpace,
                                                                                jlong piece) {
    withHandle<WorkSpace>("WorkSpace_removePiece", workSpace, [&](WorkSpace& ws) {
        // Back to the Java handle, which owns the piece again.
        if (piece != 0) ws.removePiece(fromHandle<WorkPiece>(piece)).release();
    });
}

JNIEXPORT jboolean JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1performWork(JNIEnv*, jclass,
                                                                                    jlong workSpace) {
    return withHandle<WorkSpace>("WorkSpace_performWork", workSpace,
                                 [](WorkSpace& ws) { return binding::toJboolean(ws.performWork()); });
}

// Splitting a piece through its workspace is not provided; the entry point
// does nothing.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1splitPiece(JNIEnv*, jclass, jlong,
                                                                               jlong) {}

}  // extern "C"
