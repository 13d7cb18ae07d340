#pragma once
// Allocation failures on demand: while a FailingAllocation lives, the
// allocation after the next `grant` ones throws std::bad_alloc. The test
// program replaces operator new (FailingAllocation.cpp); it also counts the
// blocks alive, so that a test can see what a failure left behind.

#include <cstddef>

namespace testalloc {

class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t grant);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    // Whether an allocation was refused since this one was made: false when
    // the code under test needed no more than `grant` allocations.
    bool refused() const;
};

// Blocks from operator new not yet given back.
std::size_t liveAllocations();

}  // namespace testalloc
