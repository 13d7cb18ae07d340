// Profile lists: the chains of lines and arcs that extrusions and revolutions
// are made of. A list owns its elements; appending takes ownership.

#include <memory>

#include "com_korvalent_pqm_WQmLibrary.h"

#include "binding/JniCall.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"

using binding::guarded;
using binding::withHandle;
using parametric::J2DPoint;
using parametric::J2DProfileList;

extern "C" {

// Builds a profile element by element: a list is created empty, lines and arcs are appended to it,
// and newExtrusion or newRevolution can then take its handle. Both kinds of element are created
// here and passed straight to append, so Java never holds a handle to a single line or arc.
JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newProfileList(JNIEnv*, jclass) {
    return guarded("newProfileList", [] { return binding::toHandle(new J2DProfileList()); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addLine(JNIEnv*, jclass, jlong list,
                                                                              jfloat x0, jfloat y0,
                                                                              jfloat x1, jfloat y1) {
    withHandle<J2DProfileList>("ProfileList_addLine", list, [&](J2DProfileList& profile) {
        // Each element carries both of its end points, as in (0, 0) to (10, 0) followed by (10, 0)
        // to (10, 5). Nothing here checks that one element starts where the previous one ended.
        profile.append(std::make_unique<parametric::J2DLine>(J2DPoint(x0, y0), J2DPoint(x1, y1)));
    });
}

// The call returns nothing, so Java is not told whether the arc was added. An orientation other
// than JNI_TRUE counts as false.
JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(JNIEnv*, jclass, jlong list,
                                                                             jfloat x0, jfloat y0,
                                                                             jfloat x1, jfloat y1,
                                                                             jfloat radius,
                                                                             jboolean orientation) {
    withHandle<J2DProfileList>("ProfileList_addArc", list, [&](J2DProfileList& profile) {
        // An arc that the factory refuses (null) is not appended.
        profile.append(parametric::J2DArc::build(J2DPoint(x0, y0), J2DPoint(x1, y1), radius,
                                                 binding::isTrue(orientation)));
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeProfileList(JNIEnv*, jclass, jlong list) {
    // Deleting the list ends its elements too, and the handle must not be used afterwards.
    withHandle<J2DProfileList>("disposeProfileList", list, [](J2DProfileList& profile) { delete &profile; });
}

}  // extern "C"
