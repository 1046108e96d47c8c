// Default options of the sanitizer run-times, built into every program of a
// sanitized build so that a run needs no environment to be strict.
//
// A finding aborts: the sanitizers' own exit status is 1 by default, which is
// also the status of the tool's usage line and load failures, so an end-to-end
// test expecting 1 would not notice a finding in the tool. A death by signal
// never matches an expected status.

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the run-times look these names up.
extern "C" const char* __asan_default_options() {
    return "abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
