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

#if defined(__SANITIZE_ADDRESS__)
// The triangulation library's storage loses the block it has just made when
// it cannot grow its list of blocks: a loss on the path of a refused
// allocation only, which the tests that refuse allocations inside it allow
// for in their own count.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:*Compact_container*allocate_new_block*\n"; }
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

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
