// The browser page's front end on the tool: the same run that main does, over
// a map picked in the page and answers typed there, all held in memory. Plain
// C functions, so that the page needs nothing of the compiler's run-time but
// the module's memory: it writes its input into the buffer tagfind_input
// returns, calls tagfind_run and reads the results where the others point.
//
// Besides the bytes printed, a run leaves what the page shows beside them,
// each in a table of int32 that the page reads by the field numbers below:
// how the load ended, what each search did, each report line's numbers and
// where it lies in the output, and the loaded sectors and walls for the plan.
// All of it comes from the tool's own code (its outcome, its matching and its
// report-line formatter), so the page never reads numbers back out of text.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// Compiled natively only to be checked; nothing is exported there.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binding.h"
#include "command_line.h"
#include "console.h"
#include "map_file.h"
#include "tag_search.h"

#ifndef TAGFIND_VERSION
#error "TAGFIND_VERSION, the project version, comes from the build"
#endif

namespace {

using tagfind::MapData;

// The map is the file that was picked, whatever its name: the name is shown
// as it was picked, with nothing added, and its bytes are read from memory.
// A picked file that the browser could not read, such as a dropped folder,
// cannot be opened, as a folder named on the command line cannot.
class PickedMap final : public tagfind::MapSource {
public:
    PickedMap(std::string_view bytes, bool readable) : bytes_(bytes), readable_(readable) {}

    tagfind::MapName resolve(std::string_view typed_name) const override { return {typed_name, {}}; }

    tagfind::LoadResult load(const tagfind::MapName& /*name*/, MapData& map) override {
        if (!readable_) {
            return {tagfind::LoadStatus::cannot_open};
        }
        tagfind::MemoryMapStream stream(bytes_);
        return tagfind::read_map(stream, map);
    }

private:
    std::string_view bytes_;
    bool readable_;
};

// The load: LOAD_FIELDS int32.
enum LoadField : std::size_t { LOAD_STATUS, LOAD_FIELD, LOAD_FOUND, LOAD_CAPACITY, LOAD_FIELDS };

// Per search, lotag then hitag: SEARCH_FIELDS int32.
enum SearchField : std::size_t {
    SEARCH_RAN,           // 1 when the mode asked for it and the map loaded
    SEARCH_READ_NUMBER,   // 1 when its own read yielded a number
    SEARCH_HAS_VALUE,     // 1 when a value was compared
    SEARCH_VALUE,         // that value
    SEARCH_LINES,         // its report lines
    SEARCH_FIRST_LINE,    // the index of its first report line in the line table
    SEARCH_PROMPT_START,  // where its prompt begins in the output, in bytes
    SEARCH_PROMPT_LENGTH,
    SEARCH_FIELDS
};

// Per report line, in the order printed: LINE_FIELDS int32.
enum LineField : std::size_t {
    LINE_SEARCH,  // 0 lotag, 1 hitag
    LINE_SECTOR,
    LINE_WALL_COUNT,
    LINE_FIRST_WALL,
    LINE_HAS_CO_ORDS,  // 0 when first_wall names no entry of the wall table
    LINE_X,
    LINE_Y,
    LINE_LOTAG,
    LINE_HITAG,
    LINE_START,   // where the line begins in the output, in bytes
    LINE_LENGTH,  // its bytes, line end included
    LINE_FIELDS
};

// Per loaded sector: first_wall, wall_count, lotag, hitag; per wall: x, y.
constexpr std::size_t SECTOR_FIELDS = 7;
constexpr std::size_t WALL_FIELDS = 2;
constexpr std::size_t MOST_LINES = 2 * static_cast<std::size_t>(tagfind::SECTOR_CAPACITY);

struct Results {
    std::array<std::int32_t, LOAD_FIELDS> load{};
    std::array<std::int32_t, 2 * SEARCH_FIELDS> searches{};
    int line_count = 0;
    std::array<std::int32_t, LINE_FIELDS * MOST_LINES> lines{};
    int sector_count = 0;
    int wall_count = 0;
    std::array<std::int32_t, SECTOR_FIELDS * tagfind::SECTOR_CAPACITY> sectors{};
    std::array<std::int32_t, WALL_FIELDS * tagfind::WALL_CAPACITY> walls{};
};

// About 300 KB each: kept in static storage, as the console tool keeps its
// map, and cleared before each run, since run() wants a map of zeros.
MapData map;
Results results;
std::vector<unsigned char> input;
std::string output;

int capacity_of(tagfind::MapField field) {
    switch (field) {
        case tagfind::MapField::sector_count:
            return tagfind::SECTOR_CAPACITY;
        case tagfind::MapField::wall_count:
            return tagfind::WALL_CAPACITY;
        case tagfind::MapField::none:
        case tagfind::MapField::version:
            break;
    }
    return 0;
}

// The lines of one search, found and formatted by the tool's own code, which
// printed them one after the other straight after the search's prompt.
void record_search(tagfind::TagField field, const std::optional<tagfind::SearchOutcome>& outcome,
                   std::size_t prompt_start) {
    const std::size_t base = (field == tagfind::TagField::lotag ? 0 : 1) * SEARCH_FIELDS;
    std::int32_t* const row = results.searches.data() + base;
    if (!outcome) {
        return;
    }
    row[SEARCH_RAN] = 1;
    row[SEARCH_READ_NUMBER] = outcome->read_number ? 1 : 0;
    row[SEARCH_HAS_VALUE] = outcome->value ? 1 : 0;
    row[SEARCH_VALUE] = outcome->value.value_or(0);
    row[SEARCH_LINES] = outcome->lines;
    row[SEARCH_FIRST_LINE] = results.line_count;
    row[SEARCH_PROMPT_START] = static_cast<std::int32_t>(prompt_start);
    row[SEARCH_PROMPT_LENGTH] = static_cast<std::int32_t>(tagfind::prompt_of(field).size());
    if (!outcome->value) {
        return;
    }
    std::size_t at = prompt_start + tagfind::prompt_of(field).size();
    tagfind::for_each_match(map, field, *outcome->value, [&](int sector) {
        if (static_cast<std::size_t>(results.line_count) >= MOST_LINES) {
            return;
        }
        const tagfind::ReportLine line = tagfind::report_line(map, sector);
        std::array<char, tagfind::LONGEST_REPORT_LINE> text{};
        const auto length = static_cast<std::size_t>(tagfind::format_report_line(text.data(), line) - text.data());
        const tagfind::SectorRecord& record = map.sectors[static_cast<std::size_t>(sector)];
        std::int32_t* const out = results.lines.data() + LINE_FIELDS * static_cast<std::size_t>(results.line_count);
        out[LINE_SEARCH] = field == tagfind::TagField::lotag ? 0 : 1;
        out[LINE_SECTOR] = line.sector;
        out[LINE_WALL_COUNT] = line.wall_count;
        out[LINE_FIRST_WALL] = line.first_wall;
        out[LINE_HAS_CO_ORDS] = line.has_co_ords ? 1 : 0;
        out[LINE_X] = line.x;
        out[LINE_Y] = line.y;
        out[LINE_LOTAG] = record.lotag();
        out[LINE_HITAG] = record.hitag();
        out[LINE_START] = static_cast<std::int32_t>(at);
        out[LINE_LENGTH] = static_cast<std::int32_t>(length);
        at += length;
        ++results.line_count;
    });
}

void record(const tagfind::RunOutcome& outcome, int mode) {
    results = Results{};
    results.load[LOAD_STATUS] = static_cast<std::int32_t>(outcome.load.status);
    results.load[LOAD_FIELD] = static_cast<std::int32_t>(outcome.load.field);
    results.load[LOAD_FOUND] = outcome.load.found;
    results.load[LOAD_CAPACITY] = capacity_of(outcome.load.field);
    if (!outcome.mode || outcome.load.status != tagfind::LoadStatus::loaded) {
        // A refused map has no plan: what a failed load left in the tables is not a map.
        return;
    }
    // The lotag search's prompt opens the output; the hitag search's follows
    // the lotag search's lines where both ran.
    record_search(tagfind::TagField::lotag, outcome.searches.lotag, 0);
    std::size_t hitag_start = 0;
    if (mode == 2 && outcome.searches.lotag) {
        hitag_start = tagfind::LOTAG_PROMPT.size();
        for (int i = 0; i < results.line_count; ++i) {
            hitag_start +=
                static_cast<std::size_t>(results.lines[LINE_FIELDS * static_cast<std::size_t>(i) + LINE_LENGTH]);
        }
    }
    record_search(tagfind::TagField::hitag, outcome.searches.hitag, hitag_start);

    results.sector_count = map.listed_sectors();
    results.wall_count = std::clamp<int>(map.num_walls, 0, tagfind::WALL_CAPACITY);
    for (std::size_t i = 0; i < static_cast<std::size_t>(results.sector_count); ++i) {
        const tagfind::SectorRecord& sector = map.sectors[i];
        results.sectors[SECTOR_FIELDS * i] = sector.first_wall();
        results.sectors[SECTOR_FIELDS * i + 1] = sector.wall_count();
        results.sectors[SECTOR_FIELDS * i + 2] = sector.lotag();
        results.sectors[SECTOR_FIELDS * i + 3] = sector.hitag();
        const auto line = tagfind::report_line(map, static_cast<int>(i));
        results.sectors[SECTOR_FIELDS * i + 4] = line.has_co_ords ? 1 : 0;
        results.sectors[SECTOR_FIELDS * i + 5] = line.x;
        results.sectors[SECTOR_FIELDS * i + 6] = line.y;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(results.wall_count); ++i) {
        results.walls[WALL_FIELDS * i] = map.walls[i].x();
        results.walls[WALL_FIELDS * i + 1] = map.walls[i].y();
    }
}

// The plan's picture. The page writes the walls' points, each wall's
// searches (0 none, 1 lotag, 2 hitag, 3 both) and the rings (a wall and its
// searches each) into the buffers below, kept apart from a run's tables,
// which the run of another map overwrites; the binding stamps them into
// pixels as the page's canvas takes them, a small disc per wall and a ring
// per listed sector, in a fraction of the time the page's script takes.
struct PlanPicture {
    std::vector<std::int32_t> walls;
    std::vector<std::uint8_t> kinds;
    std::vector<std::int32_t> rings;
    std::array<double, 4> sizes{};
    std::vector<std::uint32_t> pixels;
    // The picked sector's walls: their pixels, the box that holds them
    // (left, top, right, bottom; all 0 for none) and the SVG path that
    // lists them as dots.
    std::vector<std::uint32_t> picked;
    std::array<std::int32_t, 4> picked_box{};
    std::string picked_path;
};

PlanPicture plan;

// The largest picture drawn, 4096 x 4096 pixels: more than a plan's box
// holds at any screen's pixel ratio (the page scales its canvas to fit).
constexpr std::int64_t PLAN_MOST_PIXELS = std::int64_t{1} << 24;
// The widest stamp, in pixels: far wider than any dot or ring of a plan.
constexpr double STAMP_MOST_RADIUS = 64;
// Where pixel_of puts every co-ordinate too far off any picture to convert,
// NaN too: off the picture, with room for any stamp's reach.
constexpr double FAR_OFF = 1 << 30;
constexpr int OFF_PICTURE = -(1 << 30);

// Where the page writes a buffer's entries: never null, even for none, so
// that null means no room.
template <typename Entry>
Entry* room_in(std::vector<Entry>& buffer) {
    static Entry none{};
    return buffer.empty() ? &none : buffer.data();
}

bool picture_fits(int width, int height) {
    return width > 0 && height > 0 && std::int64_t{width} * height <= PLAN_MOST_PIXELS;
}

// A size as given, within 0 ... STAMP_MOST_RADIUS; NaN as 0.
double stamp_size(double value) {
    return value > 0 ? std::min(value, STAMP_MOST_RADIUS) : 0;
}

// A stamp: the offsets of its pixels from its centre, and how far they reach.
struct Stamp {
    std::vector<std::array<int, 2>> offsets;
    int reach = 0;
};

// A disc of the given radius, or a ring of the given radius and thickness.
Stamp make_stamp(double given_radius, double given_thickness) {
    const double radius = stamp_size(given_radius);
    const double thickness = stamp_size(given_thickness);
    Stamp stamp;
    const double outer = thickness > 0 ? radius + thickness / 2 : radius;
    const double inner = std::max(radius - thickness / 2, 0.0);
    stamp.reach = static_cast<int>(std::ceil(outer));
    for (int dy = -stamp.reach; dy <= stamp.reach; ++dy) {
        for (int dx = -stamp.reach; dx <= stamp.reach; ++dx) {
            const double distance = dx * dx + dy * dy;
            const bool inside = thickness > 0 ? distance >= inner * inner && distance <= outer * outer
                                              : distance <= radius * radius + 0.5;
            if (inside) {
                stamp.offsets.push_back({dx, dy});
            }
        }
    }
    return stamp;
}

void stamp_at(std::vector<std::uint32_t>& pixels, int x, int y, const Stamp& stamp, std::uint32_t colour, int width,
              int height) {
    if (x < -stamp.reach || y < -stamp.reach || x > width + stamp.reach || y > height + stamp.reach) {
        return;
    }
    for (const auto& offset : stamp.offsets) {
        const int px = x + offset[0];
        const int py = y + offset[1];
        if (px >= 0 && py >= 0 && px < width && py < height) {
            pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] =
                colour;
        }
    }
}

// Rounds as the page's script does, halves up.
int pixel_of(double value) {
    if (!(value > -FAR_OFF && value < FAR_OFF)) {
        return OFF_PICTURE;
    }
    return static_cast<int>(std::floor(value + 0.5));
}

// A number with one decimal, as a path's co-ordinate (one far off the
// picture as the nearest that pixel_of converts).
void append_tenths(std::string& out, double value) {
    const double bounded = value > -FAR_OFF ? std::min(value, FAR_OFF) : -FAR_OFF;
    const long long tenths = std::llround(bounded * 10);
    if (tenths < 0) {
        out += '-';
    }
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    out += std::to_string(magnitude / 10);
    out += '.';
    out += static_cast<char>('0' + static_cast<int>(magnitude % 10));
}

}  // namespace

extern "C" {

// The project's version, as the build names it.
EMSCRIPTEN_KEEPALIVE const char* tagfind_version() {
    return TAGFIND_VERSION;
}

// The most bytes a map load reads: the page need not read more of a picked
// file than this, since the tool never looks further.
EMSCRIPTEN_KEEPALIVE std::size_t tagfind_map_read_limit() {
    return tagfind::MAP_READ_LIMIT;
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

    tagfind::CommandLine line;
    line.words[0] = name;
    line.count = 1;
    if (mode != 1) {
        line.words[line.count++] = tagfind::LOTAG_OPTION;
    }
    if (mode != 0) {
        line.words[line.count++] = tagfind::HITAG_OPTION;
    }

    map = MapData{};
    static const std::array<unsigned char, 24> empty{7, 0, 0, 0};
    PickedMap picked(readable == 2 ? std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size()) : bytes, readable != 0);
    tagfind::MemorySource source(answers);
    tagfind::CharStream in(source);
    tagfind::MemorySink out;
    const tagfind::RunOutcome outcome = tagfind::run(line, picked, map, in, out);
    output = out.text();
    record(outcome, mode);
    return outcome.status;
}

// The bytes the run printed.
EMSCRIPTEN_KEEPALIVE const char* tagfind_output() {
    return output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagfind_output_size() {
    return output.size();
}

// How the load ended: LoadField order. Status 0 loaded, 1 cannot open,
// 2 too short, 3 bad version, 4 over capacity; field 0 none, 1 the version,
// 2 the sector count, 3 the wall count; the value found there; the
// capacity of that count's table.
EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_load() {
    return results.load.data();
}

// The two searches, lotag then hitag, SearchField order each.
EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_searches() {
    return results.searches.data();
}

// The report lines, LineField order each, as many as tagfind_line_count says.
EMSCRIPTEN_KEEPALIVE int tagfind_line_count() {
    return results.line_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_lines() {
    return results.lines.data();
}

EMSCRIPTEN_KEEPALIVE const char* tagfind_schema() {
    return R"({"tables":{"load":["status","field","found","capacity"],"search":["ran","read_number","has_value","value","lines","first_line","prompt_start","prompt_length"],"line":["search","sector","wall_count","first_wall","has_co_ords","x","y","lotag","hitag","start","length"],"sector":["first_wall","wall_count","lotag","hitag","has_co_ords","x","y"],"wall":["x","y"]},"enums":{"load_status":["loaded","cannot_open","too_short","bad_version","over_capacity"],"map_field":["none","version","sector_count","wall_count"],"search_mode":["lotag_only","hitag_only","both"],"tag_field":["lotag","hitag"],"map_source":["unreadable","bytes","empty"]}})";
}
EMSCRIPTEN_KEEPALIVE std::size_t tagfind_schema_size() {
    return std::string_view(tagfind_schema()).size();
}

// The field counts of the tables above, so that the page can check them.
EMSCRIPTEN_KEEPALIVE int tagfind_field_counts(int table) {
    const std::array<std::size_t, 5> counts{LOAD_FIELDS, SEARCH_FIELDS, LINE_FIELDS, SECTOR_FIELDS, WALL_FIELDS};
    return table >= 0 && table < 5 ? static_cast<int>(counts[static_cast<std::size_t>(table)]) : 0;
}

// The loaded sectors, four int32 each (first_wall, wall_count, lotag, hitag),
// and walls, two int32 each (x, y): as many as the map's counts say, within
// the tables' capacity; none when the map was refused.
EMSCRIPTEN_KEEPALIVE int tagfind_sector_count() {
    return results.sector_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_sectors() {
    return results.sectors.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_wall_count() {
    return results.wall_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_walls() {
    return results.walls.data();
}

// Room for the plan's walls (x, y each), their searches, its rings (a wall
// and its searches each) and its stamps' sizes, for tagfind_plan_draw:
// null for more walls than a map holds or more rings than a run lists.
// Valid until the next call of the same function.
EMSCRIPTEN_KEEPALIVE std::int32_t* tagfind_plan_walls(int count) {
    if (count < 0 || count > tagfind::WALL_CAPACITY) {
        return nullptr;
    }
    plan.walls.assign(WALL_FIELDS * static_cast<std::size_t>(count), 0);
    return room_in(plan.walls);
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* tagfind_plan_kinds(int count) {
    if (count < 0 || count > tagfind::WALL_CAPACITY) {
        return nullptr;
    }
    plan.kinds.assign(static_cast<std::size_t>(count), 0);
    return room_in(plan.kinds);
}

EMSCRIPTEN_KEEPALIVE std::int32_t* tagfind_plan_rings(int count) {
    if (count < 0 || static_cast<std::size_t>(count) > MOST_LINES) {
        return nullptr;
    }
    plan.rings.assign(2 * static_cast<std::size_t>(count), 0);
    return room_in(plan.rings);
}

// The most pixels a picture of the plan may have.
EMSCRIPTEN_KEEPALIVE double tagfind_plan_most_pixels() {
    return static_cast<double>(PLAN_MOST_PIXELS);
}

EMSCRIPTEN_KEEPALIVE double* tagfind_plan_sizes() {
    return plan.sizes.data();
}

// The plan's picture, width x height pixels, each wall at offset + its
// point x scale: the plain walls, then the marked ones over them, then the
// rings, in the colours given for none, lotag, hitag and both. The sizes
// written for it are four, in pixels: the radius of a plain wall's dot and
// of a marked one's, the ring's radius and its thickness. Null for a
// picture of no pixels or of more than tagfind_plan_most_pixels.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tagfind_plan_draw(int width, int height, double offset_x, double offset_y,
                                                            double scale, std::uint32_t plain, std::uint32_t lotag,
                                                            std::uint32_t hitag, std::uint32_t both) {
    if (!picture_fits(width, height)) {
        return nullptr;
    }
    const int w = width;
    const int h = height;
    plan.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const std::array<std::uint32_t, 4> colours{plain, lotag, hitag, both};
    const Stamp plain_dot = make_stamp(plan.sizes[0], 0);
    const Stamp marked_dot = make_stamp(plan.sizes[1], 0);
    const Stamp ring = make_stamp(plan.sizes[2], plan.sizes[3]);
    const std::size_t walls = std::min(plan.kinds.size(), plan.walls.size() / WALL_FIELDS);
    for (const bool marked : {false, true}) {
        for (std::size_t i = 0; i < walls; ++i) {
            const std::uint8_t kind = plan.kinds[i] & 3U;
            if ((kind != 0) == marked) {
                stamp_at(plan.pixels, pixel_of(offset_x + plan.walls[WALL_FIELDS * i] * scale),
                         pixel_of(offset_y + plan.walls[WALL_FIELDS * i + 1] * scale), marked ? marked_dot : plain_dot,
                         colours[kind], w, h);
            }
        }
    }
    for (std::size_t r = 0; r + 1 < plan.rings.size(); r += 2) {
        const auto wall = static_cast<std::size_t>(plan.rings[r]);
        if (plan.rings[r] >= 0 && wall < walls) {
            stamp_at(plan.pixels, pixel_of(offset_x + plan.walls[WALL_FIELDS * wall] * scale),
                     pixel_of(offset_y + plan.walls[WALL_FIELDS * wall + 1] * scale), ring,
                     colours[static_cast<std::size_t>(plan.rings[r + 1]) & 3U], w, h);
        }
    }
    return plan.pixels.data();
}

// The picked sector's walls, `first` up to `end` of the walls written for
// the plan, each a dot of `radius` pixels at view + its point x scale (in
// CSS pixels, `ratio` pixels each) in `colour`: the pixels of a picture of
// width x height, the box that holds the dots (tagfind_plan_picked_box) and
// the path that lists them (tagfind_plan_picked_path); null, with no box
// and no path, for a picture tagfind_plan_draw would not draw.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tagfind_plan_picked(int width, int height, double view_x, double view_y,
                                                              double scale, double ratio, double radius, int first,
                                                              int end, std::uint32_t colour) {
    plan.picked_box = {0, 0, 0, 0};
    plan.picked_path.clear();
    if (!picture_fits(width, height)) {
        return nullptr;
    }
    const int w = width;
    const int h = height;
    plan.picked.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const Stamp dot = make_stamp(radius, 0);
    const auto walls = static_cast<int>(plan.walls.size() / WALL_FIELDS);
    std::array<int, 4> box{w, h, 0, 0};
    for (int i = std::max(first, 0); i < std::min(end, walls); ++i) {
        const auto at = WALL_FIELDS * static_cast<std::size_t>(i);
        const double x = view_x + plan.walls[at] * scale;
        const double y = view_y + plan.walls[at + 1] * scale;
        // A zero-length stroke with round caps is a dot.
        plan.picked_path += 'M';
        append_tenths(plan.picked_path, x);
        plan.picked_path += ' ';
        append_tenths(plan.picked_path, y);
        plan.picked_path += "h0";
        const int px = pixel_of(x * ratio);
        const int py = pixel_of(y * ratio);
        if (px < -dot.reach || py < -dot.reach || px >= w + dot.reach || py >= h + dot.reach) {
            continue;
        }
        stamp_at(plan.picked, px, py, dot, colour, w, h);
        box = {std::min(box[0], px - dot.reach), std::min(box[1], py - dot.reach), std::max(box[2], px + dot.reach + 1),
               std::max(box[3], py + dot.reach + 1)};
    }
    const bool any = box[0] < box[2] && box[1] < box[3];
    plan.picked_box = {any ? std::max(box[0], 0) : 0, any ? std::max(box[1], 0) : 0, any ? std::min(box[2], w) : 0,
                       any ? std::min(box[3], h) : 0};
    return plan.picked.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_plan_picked_box() {
    return plan.picked_box.data();
}

EMSCRIPTEN_KEEPALIVE const char* tagfind_plan_picked_path() {
    return plan.picked_path.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagfind_plan_picked_path_size() {
    return plan.picked_path.size();
}

}  // extern "C"
