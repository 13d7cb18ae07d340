#pragma once
// How the converter programs set up the C library's heap. A conversion has
// two phases with opposite needs: the reader builds and drops large tables,
// and the mesher then allocates and frees blocks face after face. With the
// library's defaults the reader's large blocks end up inside the heap, where
// their holes raise the peak, and the mesher's freed blocks are trimmed off
// the heap's top and grown back for the next face (a system call and fresh
// zeroed pages each time).
//
// Only the programs call these; code run inside another process (the tests)
// leaves that process's heap as it is.

namespace converter {

// At program start, before the reader runs: blocks of 128 KiB and more are
// mapped on their own and given back when freed, so that they leave no holes
// in the heap.
void tuneHeapForReading();

// When the reader is gone and the meshing starts: gives the pages that the
// reader freed back to the system, but for 16 MiB kept resident for the
// mesher, so that the mesher's peak does not stack on the reader's leftovers;
// then keeps the heap from shrinking and takes blocks up to 32 MiB from it, so
// that the mesher reuses its own freed memory. Does nothing unless
// tuneHeapForReading() ran.
void tuneHeapForMeshing();

}  // namespace converter
