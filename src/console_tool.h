// The console tool's own ends: the process's standard streams, map files
// opened by name, and the run over them. main_posix.cpp and main_windows.cpp
// hand the process's arguments to run_process.
#ifndef TAGFIND_CONSOLE_TOOL_H
#define TAGFIND_CONSOLE_TOOL_H

#include "command_line.h"
#include "console.h"
#include "map_file.h"

namespace tagfind {

// The console tool's maps: files, named as resolve_map_name says, opened for
// reading only. A folder cannot be opened as a map.
class MapFiles final : public MapSource {
public:
    MapName resolve(std::string_view typed_name) const override { return resolve_map_name(typed_name); }
    LoadResult load(const MapName& name, MapData& map) override;
};

// The process's standard streams, made on first use, in static storage, so
// that a run allocates nothing and cannot fail half-way for want of memory.
CharStream& standard_input();
TextSink& standard_output();

// The run of the process itself: its standard streams, map files and one map;
// returns the exit status. `name_lost` says that the entry point could not
// take the map name over (Windows, for want of memory to convert it), so that
// the map cannot be opened.
int run_process(const CommandLine& line, bool name_lost);

}  // namespace tagfind

#endif
