#include "AllocationTracker.h"

#include <cstdlib>
#include <new>

namespace {
bool tracking = false;
std::size_t largest = 0;
}  // namespace

// Replacements of the global allocation functions; the array forms call
// these. Tests run on one thread.
void* operator new(std::size_t n) {
    if (tracking && n > largest) largest = n;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace modeltest {

AllocationTracker::AllocationTracker() {
    largest = 0;
    tracking = true;
}

AllocationTracker::~AllocationTracker() { tracking = false; }

std::size_t AllocationTracker::largestRequest() const { return largest; }

}  // namespace modeltest
