#pragma once
// How the converter programs set up the C library's heap. A conversion has
// two phases with opposite needs: the reader builds and drops large tables,
// and the mesher then allocates and frees blocks face after face. With the
// library's defaults the reader's large blocks end up inside the heap, where
// their holes raise the peak, and the mesher's freed blocks are trimmed off
// the heap's top and grown back for the next face (a system call and fresh
// zeroed pages each time).
//
// Only the programs call tuneHeapForReading(); code run inside another
// process (the tests) leaves that process's heap as it is, and the other
// calls then do nothing.

#include <Message_ProgressIndicator.hxx>

namespace converter {

// At program start, before the reader runs: blocks of 128 KiB and more are
// mapped on their own and given back when freed, so that they leave no holes
// in the heap.
void tuneHeapForReading();

// When the reader is gone and the meshing starts: keeps the heap from
// shrinking and takes blocks up to 32 MiB from it, so that the mesher reuses
// its own freed memory; and notes the peak resident size so far (that of the
// reading) for releaseHeapWhenGrowing().
void tuneHeapForMeshing();

// Called often while the shapes are meshed and turned into face sets. The
// first time the process's peak resident size grows beyond the one noted by
// tuneHeapForMeshing(), gives the free pages inside the heap (those the
// reader left and the mesher did not take) back to the system, so that the
// rest of the meshing does not stack its peak on them. A model whose meshing
// fits into the reader's leftovers never pays for that.
void releaseHeapWhenGrowing();

// Progress indicator for the CAD library's long loops (meshing, sewing):
// shows nothing; its break test, which those loops ask for face after face,
// calls releaseHeapWhenGrowing().
class HeapWatch : public Message_ProgressIndicator {
public:
    Standard_Boolean UserBreak() override;
    void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
};

}  // namespace converter
