#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {
bool failing = false;
std::size_t granted = 0;
std::size_t live = 0;
bool refusedOne = false;
}  // namespace

// Replacements of the global allocation functions; the array forms call
// these. Tests run on one thread.
void* operator new(std::size_t n) {
    if (failing) {
        if (granted == 0) {
            refusedOne = true;
            throw std::bad_alloc();
        }
        --granted;
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        ++live;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) --live;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace testalloc {

FailingAllocation::FailingAllocation(std::size_t grant) {
    granted = grant;
    failing = true;
    refusedOne = false;
}

FailingAllocation::~FailingAllocation() { failing = false; }

bool FailingAllocation::refused() const { return refusedOne; }

std::size_t liveAllocations() { return live; }

}  // namespace testalloc
