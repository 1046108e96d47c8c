// The command line and the run: which searches to do, then load and search.
#ifndef TAGFIND_COMMAND_LINE_H
#define TAGFIND_COMMAND_LINE_H

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console.h"
#include "map_file.h"
#include "tag_search.h"

namespace tagfind {

// The tool names itself by this fixed text whatever it was started as.
constexpr std::string_view USAGE = "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)";
constexpr std::string_view LOTAG_OPTION = "-lotag";
constexpr std::string_view HITAG_OPTION = "-hitag";

// The command line as the run reads it: how many words follow the program's
// name, and the first three of them, the map name first; a word that the
// count does not reach is empty. Only these are ever looked at, so the
// entry point hands them over as they are, however many words there are.
struct CommandLine {
    std::size_t count = 0;
    std::array<std::string_view, 3> words{};
};

// Equal over the whole length once A-Z are folded to a-z; every other byte,
// those above 127 included, must be equal exactly.
bool matches_option(std::string_view word, std::string_view option);

// The searches asked for, or nothing when the command line is not accepted.
std::optional<SearchMode> choose_mode(const CommandLine& line);

// What a run did, for a front end that says more than the console does; the
// parts that the run did not reach stay as they are here.
struct RunOutcome {
    // 0 when the searches ran and `out` delivered everything; 1 when the
    // usage line was written, the map did not load or `out` failed.
    int status = 1;
    // None when the usage line was written.
    std::optional<SearchMode> mode;
    LoadResult load;
    SearchOutcomes searches;
};

// One whole run over the given console streams, finding the map in `maps`
// and loading it into `map`, which must be all zeros. Whichever way the run
// ends, everything it wrote has been flushed to `out` when it returns.
// `observer`, where given, is told where the searches' prompts and lines lie
// in what the run writes (see search_tags); a run that does not search tells
// it nothing.
RunOutcome run(const CommandLine& line, MapSource& maps, MapData& map, CharStream& in, TextSink& out,
               DialogueObserver* observer = nullptr);

}  // namespace tagfind

#endif
