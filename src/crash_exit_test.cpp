#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "subprocess.h"

namespace tagfind {
namespace {

// Several runs, because without the exit filter wine reports a crash as
// status 0 only in some of them.
TEST(CrashExit, ACrashEndsTheProgramWithANonZeroStatus) {
    for (int run = 0; run < 5; ++run) {
        const test::Completed crashed = test::run_program(TAGFIND_CRASH_HELPER, {}, "", ".");
        EXPECT_NE(crashed.status, 0) << "run " << run;
#ifdef _WIN32
        EXPECT_EQ(static_cast<DWORD>(crashed.status), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "run " << run;
#endif
    }
}

}  // namespace
}  // namespace tagfind
