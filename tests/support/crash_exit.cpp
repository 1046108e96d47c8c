// Linked into every test executable. Under wine a program that an unhandled
// exception ends sometimes exits with status 0, which would let a crashing
// test pass; so the first unhandled exception ends the process at once with
// the exception's code as its status, as Windows itself reports it. Elsewhere
// the signal that ends a crashing process already shows in its status.
#ifdef _WIN32
#include <windows.h>

namespace {

LONG WINAPI exit_with_exception_code(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Installed while the executable's statics are made, before any test runs.
[[maybe_unused]] const LPTOP_LEVEL_EXCEPTION_FILTER previous_filter =
    ::SetUnhandledExceptionFilter(exit_with_exception_code);

}  // namespace
#endif
