// Runs of the tool in this process, over map files and console streams held
// in memory: what the end-to-end tests compare the built tool's bytes with.
#ifndef TAGFIND_IN_PROCESS_H
#define TAGFIND_IN_PROCESS_H

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "console_tool.h"
#include "map_file.h"

namespace tagfind::test {

// The command line of `words` (after the program's name), which must outlive it.
inline CommandLine command_line(const std::vector<std::string>& words) {
    CommandLine line;
    line.count = words.size();
    for (std::size_t i = 0; i < words.size() && i < line.words.size(); ++i) {
        line.words[i] = words[i];
    }
    return line;
}

struct InProcess {
    RunOutcome outcome;
    std::string output;
};

// A whole run on map files, with `input` as its standard input, in a fresh map.
inline InProcess run_in_process(const std::vector<std::string>& words, const std::string& input) {
    // About 300 KB: too large for every platform's stack.
    const auto map = std::make_unique<MapData>();
    MapFiles files;
    MemorySource source(input);
    CharStream in(source);
    MemorySink out;
    const RunOutcome outcome = run(command_line(words), files, *map, in, out);
    return {outcome, out.text()};
}

}  // namespace tagfind::test

#endif
