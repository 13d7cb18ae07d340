#pragma once
// The largest single request to operator new while a tracker lives: the
// reader must not allocate more than the file it reads can hold. The test
// program replaces operator new (AllocationTracker.cpp) to see it.

#include <cstddef>

namespace modeltest {

class AllocationTracker {
public:
    AllocationTracker();
    ~AllocationTracker();
    AllocationTracker(const AllocationTracker&) = delete;
    AllocationTracker& operator=(const AllocationTracker&) = delete;
    std::size_t largestRequest() const;
};

}  // namespace modeltest
