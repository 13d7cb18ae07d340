#include "converter/HeapPolicy.h"

#include <cstdlib>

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
    malloc_trim(0);
    mallopt(M_TRIM_THRESHOLD, MESHING_TRIM_THRESHOLD);
    mallopt(M_MMAP_THRESHOLD, MESHING_MMAP_THRESHOLD);
#endif
}

}  // namespace converter
