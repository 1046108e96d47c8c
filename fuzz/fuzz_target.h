// The entry point that every fuzz target defines. libFuzzer calls it in fuzz
// builds; replay_main.cpp calls it in ordinary builds.
#ifndef TAGFIND_FUZZ_TARGET_H
#define TAGFIND_FUZZ_TARGET_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Returns 0; a broken invariant aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tagfind::fuzz {

// Reports a broken invariant and aborts, in every build type: fuzz builds
// define NDEBUG like any release, so assert() would check nothing.
[[noreturn]] inline void fail(const char* invariant, std::string_view detail) {
    static_cast<void>(std::fprintf(stderr, "broken invariant: %s\n%.*s\n", invariant, static_cast<int>(detail.size()),
                                   detail.data()));
    std::abort();
}

inline void check(bool holds, const char* invariant, std::string_view detail = {}) {
    if (!holds) {
        fail(invariant, detail);
    }
}

}  // namespace tagfind::fuzz

#endif
