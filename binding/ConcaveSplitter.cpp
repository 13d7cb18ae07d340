// Convex decomposition of a point list; the parts come back as new point lists.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <iostream>
#include <memory>

#include "binding/JniCall.h"
#include "geometry/DiagnosticLog.h"
#include "geometry/PointList.h"
#include "geometry/deconcav/ConcaveSplitter.h"

using binding::toHandle;
using binding::withHandle;
using deconcav::ConcaveSplitter;
using parametric::PointList;

extern "C" {

// Decomposes a point list into parts and hands each part back to Java as a list of its own. A
// splitter is made on an existing list, one of two decompositions is run on it, and the parts are
// then counted and fetched by index. Each call reaches its object through withHandle, so a 0
// handle or an exception ends in a zero result.
JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_newConcaveSplitter(JNIEnv*, jclass, jlong pointList) {
    // The splitter refers to the list, which must outlive it.
    return withHandle<PointList>("newConcaveSplitter", pointList,
                                 [](PointList& points) { return toHandle(new ConcaveSplitter(points)); });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1deconcavize(JNIEnv*, jclass,
                                                                                      jlong splitter,
                                                                                      jboolean symmetric) {
    withHandle<ConcaveSplitter>("ConcaveSplitter_deconcavize", splitter, [&](ConcaveSplitter& s) {
        // Any nonzero value selects the symmetric variant, unlike isTrue, which accepts only 1.
        if (symmetric != JNI_FALSE)
            s.simmetricDeconcavize();
        else
            s.deconcavize();
    });
}

// A result of 0 can also mean a 0 handle or a reported failure.
JNIEXPORT jint JNICALL Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1size(JNIEnv*, jclass, jlong splitter) {
    return withHandle<ConcaveSplitter>("ConcaveSplitter_size", splitter,
                                       [](ConcaveSplitter& s) { return static_cast<jint>(s.getPolygonCount()); });
}

JNIEXPORT jlong JNICALL Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1getPointList(JNIEnv*, jclass,
                                                                                        jlong splitter,
                                                                                        jint index) {
    // The return type is spelled out because the plain 0 below would be deduced as int and clash
    // with the jlong of toHandle.
    return withHandle<ConcaveSplitter>("ConcaveSplitter_getPointList", splitter, [&](ConcaveSplitter& s) -> jlong {
        const unsigned count = s.getPolygonCount();
        // With 3 parts, indexes 0 to 2 pass, while 3 or -1 is logged and gives 0. The sign is
        // tested first, so the cast only sees non-negative values.
        if (index < 0 || static_cast<unsigned>(index) >= count) {
            geom::diagnosticLog() << "ConcaveSplitter_getPointList: index " << index << " out of range for " << count
                      << " parts" << std::endl;
            return 0;
        }
        // The unique_ptr frees the list if getPolygon throws; it is released only once it is
        // filled.
        auto part = std::make_unique<PointList>();
        s.getPolygon(static_cast<unsigned long>(index), *part);
        return toHandle(part.release());  // the caller owns the new list
    });
}

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_disposeConcaveSplitter(JNIEnv*, jclass, jlong splitter) {
    // The point list stays with its owner.
    withHandle<ConcaveSplitter>("disposeConcaveSplitter", splitter, [](ConcaveSplitter& s) { delete &s; });
}

}  // extern "C"
