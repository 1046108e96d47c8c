// The browser page's front end on the tool: the same run that main does, over
// a map picked in the page and answers typed there, all held in memory. Plain
// C functions, so that the page needs nothing of the compiler's run-time but
// the module's memory: it writes its input into the buffer tagfind_input
// returns, calls tagfind_run and reads the results where the others point.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// Compiled natively only to be checked; nothing is exported there.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "map_file.h"
#include "tag_search.h"

namespace {

using tagfind::MapData;

// The map is the file that was picked, whatever its name: the name is shown
// as it was picked, with nothing added, and its bytes are read from memory.
// A picked file that the browser could not read, such as a dropped folder,
// cannot be opened, as a folder named on the command line cannot.
class PickedMap final : public tagfind::MapSource {
public:
    PickedMap(std::string_view bytes, bool readable) : bytes_(bytes), readable_(readable) {}

    std::string resolve(std::string_view typed_name) const override { return std::string(typed_name); }

    tagfind::LoadStatus load(const std::string& /*resolved_name*/, MapData& map) override {
        if (!readable_) {
            return tagfind::LoadStatus::cannot_open;
        }
        tagfind::MemoryMapStream stream(bytes_);
        return tagfind::read_map(stream, map);
    }

private:
    std::string_view bytes_;
    bool readable_;
};

// What the plan needs of a loaded map, decoded by the tool's own accessors:
// per sector first_wall, wall_count, lotag, hitag; per wall x, y.
constexpr std::size_t SECTOR_FIELDS = 4;
constexpr std::size_t WALL_FIELDS = 2;

struct Plan {
    int sector_count = 0;
    int wall_count = 0;
    std::array<std::int32_t, SECTOR_FIELDS * tagfind::SECTOR_CAPACITY> sectors{};
    std::array<std::int32_t, WALL_FIELDS * tagfind::WALL_CAPACITY> walls{};
};

// About 300 KB: kept in static storage, as the console tool keeps its map,
// and cleared before each run, since run() wants a map of zeros.
MapData map;
Plan plan;
std::vector<unsigned char> input;
std::string output;
std::size_t hitag_part = 0;

void fill_plan(int status) {
    // A refused map has no plan: what a failed load left in the tables is not a map.
    const bool loaded = status == 0;
    plan.sector_count = loaded ? std::clamp<int>(map.num_sectors, 0, tagfind::SECTOR_CAPACITY) : 0;
    plan.wall_count = loaded ? std::clamp<int>(map.num_walls, 0, tagfind::WALL_CAPACITY) : 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(plan.sector_count); ++i) {
        const tagfind::SectorRecord& sector = map.sectors[i];
        plan.sectors[SECTOR_FIELDS * i] = sector.first_wall();
        plan.sectors[SECTOR_FIELDS * i + 1] = sector.wall_count();
        plan.sectors[SECTOR_FIELDS * i + 2] = sector.lotag();
        plan.sectors[SECTOR_FIELDS * i + 3] = sector.hitag();
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(plan.wall_count); ++i) {
        plan.walls[WALL_FIELDS * i] = map.walls[i].x();
        plan.walls[WALL_FIELDS * i + 1] = map.walls[i].y();
    }
}

}  // namespace

extern "C" {

// The most bytes a map load reads: the page need not read more of a picked
// file than this, since the tool never looks further.
EMSCRIPTEN_KEEPALIVE std::size_t tagfind_map_read_limit() {
    return tagfind::VERSION_SIZE + tagfind::SKIPPED_HEADER_SIZE + 2 * tagfind::COUNT_SIZE +
           tagfind::SECTOR_CAPACITY * tagfind::SECTOR_RECORD_SIZE + tagfind::WALL_CAPACITY * tagfind::WALL_RECORD_SIZE;
}

// Room for the next run's input: the picked name, the map's bytes and the
// answers, one after the other. Valid until the next call.
EMSCRIPTEN_KEEPALIVE unsigned char* tagfind_input(std::size_t size) {
    input.assign(size, 0);
    return input.data();
}

// Runs the tool as `tagfind NAME -lotag` (mode 0), `NAME -hitag` (1) or
// `NAME -lotag -hitag` (2) would, the answers being its standard input, and
// returns its exit status; `readable` is 0 for a file that could not be read.
// The sizes split the input; any that do not fit in it make it all empty.
EMSCRIPTEN_KEEPALIVE int tagfind_run(std::size_t name_size, std::size_t map_size, std::size_t answers_size, int mode,
                                     int readable) {
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const bool fits = name_size <= all.size() && map_size <= all.size() - name_size &&
                      answers_size <= all.size() - name_size - map_size;
    const std::string_view name = fits ? all.substr(0, name_size) : std::string_view();
    const std::string_view bytes = fits ? all.substr(name_size, map_size) : std::string_view();
    const std::string_view answers = fits ? all.substr(name_size + map_size, answers_size) : std::string_view();

    std::vector<std::string_view> args{name};
    if (mode != 1) {
        args.push_back(tagfind::LOTAG_OPTION);
    }
    if (mode != 0) {
        args.push_back(tagfind::HITAG_OPTION);
    }

    map = MapData{};
    PickedMap picked(bytes, readable != 0);
    tagfind::MemorySource source(answers);
    tagfind::CharStream in(source);
    tagfind::MemorySink out;
    const int status = tagfind::run(args, picked, map, in, out);

    output = out.text();
    // The hitag search's part of the transcript starts at its prompt; a run
    // without that search has none.
    const std::size_t prompt = mode == 0 ? std::string::npos : output.find(tagfind::HITAG_PROMPT);
    hitag_part = prompt == std::string::npos ? output.size() : prompt;
    fill_plan(status);
    return status;
}

// The bytes the run printed.
EMSCRIPTEN_KEEPALIVE const char* tagfind_output() {
    return output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagfind_output_size() {
    return output.size();
}

// Where in the output the hitag search's prompt begins; the output's size
// when the run had no hitag search or it did not get that far.
EMSCRIPTEN_KEEPALIVE std::size_t tagfind_hitag_part() {
    return hitag_part;
}

// The loaded sectors, four int32 each (first_wall, wall_count, lotag, hitag),
// and walls, two int32 each (x, y): as many as the map's counts say, within
// the tables' capacity; none when the map was refused.
EMSCRIPTEN_KEEPALIVE int tagfind_sector_count() {
    return plan.sector_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_sectors() {
    return plan.sectors.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_wall_count() {
    return plan.wall_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_walls() {
    return plan.walls.data();
}

}  // extern "C"
