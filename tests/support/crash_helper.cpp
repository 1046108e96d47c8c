// Crashes on purpose: crash_exit_test.cpp runs it to see that a crash ends a
// program that links the crash filter with a non-zero status. Windows only.
#include <windows.h>

int main() {
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
