#include "converter/HeapPolicy.h"

#include <sys/resource.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define SOLVANTO_GLIBC_HEAP 1
#include <malloc.h>
#endif

namespace converter {

namespace {

bool tuned = false;

#ifdef SOLVANTO_GLIBC_HEAP
constexpr int READING_MMAP_THRESHOLD = 128 * 1024;
constexpr int MESHING_MMAP_THRESHOLD = 32 * 1024 * 1024;
constexpr int MESHING_TRIM_THRESHOLD = 256 * 1024 * 1024;
// The peak is looked at on every this many calls of
// releaseHeapWhenGrowing() (a system call each time).
constexpr unsigned WATCH_INTERVAL = 8;

// While true, releaseHeapWhenGrowing() watches for a new peak.
bool watching = false;
unsigned watchCalls = 0;
long readingPeakKiB = 0;

long peakResidentKiB() {
    struct rusage usage {};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}
#endif

}  // namespace

void tuneHeapForReading() {
#ifdef SOLVANTO_GLIBC_HEAP
    // A fixed threshold: the library would otherwise raise it to the size
    // of every mapped block freed.
    mallopt(M_MMAP_THRESHOLD, READING_MMAP_THRESHOLD);
#endif
    tuned = true;
}

void tuneHeapForMeshing() {
    if (!tuned) return;
#ifdef SOLVANTO_GLIBC_HEAP
    mallopt(M_MMAP_THRESHOLD, MESHING_MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, MESHING_TRIM_THRESHOLD);
    readingPeakKiB = peakResidentKiB();
    watching = readingPeakKiB > 0;
    watchCalls = 0;
#endif
}

void releaseHeapWhenGrowing() {
#ifdef SOLVANTO_GLIBC_HEAP
    if (!watching || ++watchCalls % WATCH_INTERVAL != 0) return;
    if (peakResidentKiB() <= readingPeakKiB) return;
    watching = false;
    malloc_trim(0);
#endif
}

Standard_Boolean HeapWatch::UserBreak() {
    releaseHeapWhenGrowing();
    return Standard_False;
}

void HeapWatch::Show(const Message_ProgressScope&, const Standard_Boolean) {}

}  // namespace converter
