#include "converter/HeapPolicy.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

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
// What stays resident for the mesher when the rest is given back: 16 MiB in
// blocks of the mesher's own size.
constexpr std::size_t MESHER_BLOCK_SIZE = 512 * 1024;
constexpr int MESHING_RESERVE_BLOCKS = 32;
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
    // Blocks held across the trim stay resident: the mesher, whose
    // allocators take blocks of this size, finds them in place instead of
    // faulting fresh pages in.
    mallopt(M_MMAP_THRESHOLD, MESHING_MMAP_THRESHOLD);
    std::vector<void*> held;
    held.reserve(MESHING_RESERVE_BLOCKS);
    for (int i = 0; i < MESHING_RESERVE_BLOCKS; ++i)
        if (void* block = std::malloc(MESHER_BLOCK_SIZE)) held.push_back(block);
    malloc_trim(0);
    mallopt(M_TRIM_THRESHOLD, MESHING_TRIM_THRESHOLD);
    for (void* block : held) std::free(block);
#endif
}

}  // namespace converter
