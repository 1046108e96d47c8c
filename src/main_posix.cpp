// The entry point on POSIX systems: the arguments are taken as they come,
// without a copy, so that however many there are they cost nothing.
#include <algorithm>
#include <cstddef>

#include "console_tool.h"

int main(int argc, char** argv) {
    tagfind::CommandLine line;
    line.count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    const std::size_t taken = std::min(line.count, line.words.size());
    for (std::size_t i = 0; i < taken; ++i) {
        line.words[i] = argv[i + 1];
    }
    return tagfind::run_process(line, false);
}
