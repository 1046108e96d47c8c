// The command line and the run: which searches to do, then load and search.
#ifndef TAGFIND_COMMAND_LINE_H
#define TAGFIND_COMMAND_LINE_H

#include <optional>
#include <string_view>
#include <vector>

#include "console.h"
#include "map_file.h"
#include "tag_search.h"

namespace tagfind {

// The tool names itself by this fixed text whatever it was started as.
constexpr std::string_view USAGE = "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)";
constexpr std::string_view LOTAG_OPTION = "-lotag";
constexpr std::string_view HITAG_OPTION = "-hitag";

// Equal over the whole length once A-Z are folded to a-z; every other byte,
// those above 127 included, must be equal exactly.
bool matches_option(std::string_view word, std::string_view option);

// The searches asked for by the arguments that follow the program's name
// (the map name first), or nothing when the command line is not accepted.
std::optional<SearchMode> choose_mode(const std::vector<std::string_view>& args);

// One whole run over the given console streams, finding the map in `maps`
// and loading it into `map`, which must be all zeros; returns the exit
// status: 0 when the searches ran and `out` delivered everything, 1 when the
// usage line was written, the map did not load or `out` failed. Whichever way
// the run ends, everything it wrote has been flushed to `out` when it returns.
int run(const std::vector<std::string_view>& args, MapSource& maps, MapData& map, CharStream& in, TextSink& out);

// The same with map files and a fresh map of its own.
int run(const std::vector<std::string_view>& args, CharStream& in, TextSink& out);

// The run over the process's own arguments and standard streams.
int real_main(int argc, const char* const* argv);
#ifdef _WIN32
// The same with the arguments as Windows holds them, in UTF-16; the tool sees
// them in UTF-8.
int real_main(int argc, const wchar_t* const* argv);
#endif

}  // namespace tagfind

#endif
