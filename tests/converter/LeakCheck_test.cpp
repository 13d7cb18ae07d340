// In the sanitizer build, the leak checker sees what is lost through the CAD
// library's allocator, as the walk and the writer allocate: nothing of the
// library is passed over wholesale.
#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>
#include <sanitizer/lsan_interface.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "ConverterTestSupport.h"

namespace {

// The checker scans the stack conservatively: a copy of a lost pointer left in
// a slot that the check's own frames do not overwrite keeps that block alive.
// So many shapes are lost, and the stack below this frame is wiped before the
// check, so that at least one loss cannot be hidden by a stale copy.
__attribute__((noinline)) void loseShapes(const TopoDS_Shape& shape) {
    for (int i = 0; i < 64; ++i) {
        volatile TopoDS_Shape* lost = new TopoDS_Shape(shape);
        lost = nullptr;
        (void)lost;
    }
}

__attribute__((noinline)) void wipeStack() {
    volatile char scratch[1 << 16];
    for (std::size_t i = 0; i < sizeof scratch; ++i) scratch[i] = 0;
}

}  // namespace

TEST(LeakCheck, LossThroughTheCadLibraryIsReported) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        loseShapes(convtest::makeBox(0, 0, 0, 1, 1, 1));
        wipeStack();
        ::_exit(__lsan_do_recoverable_leak_check() != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the lost shape was not reported";
}
#endif
