// Built only for Windows: under wine a crashing program sometimes exits with
// status 0, which would let a crashing test pass unless the support library's
// crash filter ends it with the exception's code.
#include <gtest/gtest.h>
#include <windows.h>

#include "subprocess.h"

namespace tagfind {
namespace {

// Several runs, because without the filter wine reports a crash as status 0
// only in some of them.
TEST(CrashExit, ACrashEndsTheProgramWithTheExceptionCode) {
    for (int run = 0; run < 5; ++run) {
        const test::Completed crashed = test::run_program(TAGFIND_CRASH_HELPER, {}, "", ".");
        EXPECT_EQ(static_cast<DWORD>(crashed.status), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "run " << run;
    }
}

}  // namespace
}  // namespace tagfind
