// Crashes on purpose: the tests run it to see that a crash ends a test
// executable with a non-zero status.
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

int main() {
#ifdef _WIN32
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
    static_cast<void>(std::raise(SIGSEGV));
#endif
    return 0;
}
