// In the sanitizer build, the leak checker sees what is lost through the CAD
// library's allocator, as the walk and the writer allocate: nothing of the
// library is passed over wholesale.
#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>
#include <sanitizer/lsan_interface.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ConverterTestSupport.h"

namespace {

__attribute__((noinline)) void loseAShape() {
    volatile TopoDS_Shape* lost = new TopoDS_Shape(convtest::makeBox(0, 0, 0, 1, 1, 1));
    lost = nullptr;
    (void)lost;
}

}  // namespace

TEST(LeakCheck, LossThroughTheCadLibraryIsReported) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        loseAShape();
        ::_exit(__lsan_do_recoverable_leak_check() != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the lost shape was not reported";
}
#endif
