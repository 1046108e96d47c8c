// The browser page's front end on the tool: the same run that main does, over
// a map picked in the page and answers typed there, all held in memory. Plain
// C functions, so that the page needs nothing of the compiler's run-time but
// the module's memory: it writes its input into the buffer tagfind_input
// returns, calls tagfind_run and reads the results where the others point.
//
// Besides the bytes printed, a run leaves what the page shows beside them,
// each in a table of int32 rows: how the load ended, what each search did,
// each report line's numbers and where it lies in the output, the loaded
// sectors and walls, and the sprites of the table after the walls, which the
// console tool never reads, and how that table was read. The page reads the
// tables by the names in tagfind_schema, the names the binding writes them
// by. All of it comes from the tool's own code (its outcome, what its search
// tells as it writes each prompt and line, and the core's record layouts), so
// the page never reads numbers back out of text.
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
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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
using tagfind::TagField;

// Where a run's map comes from: a file the browser could not read, the bytes
// of the file picked, or a map of no sectors and no walls, on which a run
// tells only what the searches compare for the answers, which is the same
// for every map that loads.
enum class MapSourceKind : std::uint8_t { unreadable, bytes, empty };

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::string_view name_of(MapSourceKind kind) {
    switch (kind) {
        case MapSourceKind::unreadable:
            return "unreadable";
        case MapSourceKind::bytes:
            return "bytes";
        case MapSourceKind::empty:
            return "empty";
    }
    return {};
}
#pragma GCC diagnostic pop

// The sprite table of the map a run loaded, as read_sprites read it.
struct Sprites {
    tagfind::SpriteTableRecords records{};
    tagfind::SpriteRead read;
};

// The map is the file that was picked, whatever its name: the name is shown
// as it was picked, with nothing added, and its bytes are read from memory.
// A picked file that the browser could not read, such as a dropped folder,
// cannot be opened, as a folder named on the command line cannot. A map
// that loads has its sprite table read too, from where the console's loader
// stopped.
class PickedMap final : public tagfind::MapSource {
public:
    PickedMap(std::string_view bytes, MapSourceKind kind, Sprites& sprites)
        : bytes_(bytes), kind_(kind), sprites_(sprites) {}

    tagfind::MapName resolve(std::string_view typed_name) const override { return {typed_name, {}}; }

    tagfind::LoadResult load(const tagfind::MapName& /*name*/, MapData& map) override {
        switch (kind_) {
            case MapSourceKind::bytes:
                break;
            case MapSourceKind::empty:
                // The map of zeros the run was given: no sectors, no walls.
                return {};
            case MapSourceKind::unreadable:
                return {tagfind::LoadStatus::cannot_open};
        }
        tagfind::MemoryMapStream stream(bytes_);
        const tagfind::LoadResult result = tagfind::read_map(stream, map);
        if (result.status == tagfind::LoadStatus::loaded) {
            sprites_.read = tagfind::read_sprites(stream, sprites_.records);
        }
        return result;
    }

private:
    std::string_view bytes_;
    MapSourceKind kind_;
    Sprites& sprites_;
};

// An enum's names in ordinal order, from the core's name_of beside it. Its
// enumerators are numbered from 0 with no gap, so the first ordinal without a
// name ends them; a new enumerator is in the schema as soon as it is named.
template <typename Enum>
constexpr std::size_t enumerator_count() {
    constexpr std::size_t most = std::numeric_limits<std::underlying_type_t<Enum>>::max();
    std::size_t count = 0;
    while (count <= most && !name_of(static_cast<Enum>(count)).empty()) {
        ++count;
    }
    return count;
}

template <typename Enum>
constexpr std::array<std::string_view, enumerator_count<Enum>()> enumerator_names() {
    std::array<std::string_view, enumerator_count<Enum>()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = name_of(static_cast<Enum>(i));
    }
    return names;
}

// An enumerator named past a gap would be missing from the schema.
template <typename Enum>
constexpr bool named_without_gap() {
    constexpr std::size_t most = std::numeric_limits<std::underlying_type_t<Enum>>::max();
    for (std::size_t i = enumerator_count<Enum>(); i <= most; ++i) {
        if (!name_of(static_cast<Enum>(i)).empty()) {
            return false;
        }
    }
    return true;
}

// Each table's fields, named in row order here and nowhere else: a field's
// index in its row is its name's place in the list, and a row's stride is the
// list's length. The binding writes by these names, and the schema hands the
// lists to the page, which reads by them.
template <typename... Names>
constexpr std::array<std::string_view, sizeof...(Names)> fields(Names... names) {
    return {names...};
}

// How the load ended: a load_status, the map_field it failed in, what the
// file holds there, and the capacity of that count's table.
constexpr auto LOAD = fields("status", "field", "found", "capacity");
// Per search, in tag_field order: whether it ran (the mode asked for it and
// the map loaded), whether its own read yielded a number, whether a value was
// compared and which, its report lines and the index of the first of them in
// the line table, and where its prompt lies in the output, in bytes.
constexpr auto SEARCH =
    fields("ran", "read_number", "has_value", "value", "lines", "first_line", "prompt_start", "prompt_length");
// Per report line, in the order printed: its search (a tag_field), what it
// says (has_co_ords 0 when first_wall names no entry of the wall table), its
// sector's tags, and where it lies in the output, line end included.
constexpr auto LINE = fields("search", "sector", "wall_count", "first_wall", "has_co_ords", "x", "y", "lotag", "hitag",
                             "start", "length");
// Per loaded sector: its fields, and what a report line of it says of its
// first wall.
constexpr auto SECTOR = fields("first_wall", "wall_count", "lotag", "hitag", "has_co_ords", "x", "y");
// Per loaded wall: its record's fields; the sector whose walls (first_wall up
// to first_wall + wall_count - 1) hold it, the lowest of them, -1 for none;
// and whether following next_wall from it stays inside the table and comes
// back to it (in_loop 1), which is what a drawn loop of walls needs.
constexpr auto WALL = fields("x", "y", "next_wall", "other_sector", "sector", "in_loop", "lotag", "hitag");
// Per sprite read from the table after the walls: its record's fields.
constexpr auto SPRITE = fields("x", "y", "z", "sector", "lotag", "hitag");
// How that table was read: a sprite_table, the count the file holds (0 where
// it holds none), the records given (the sprite table's rows) and the
// capacity, SPRITE_CAPACITY.
constexpr auto SPRITE_READ = fields("status", "count", "records", "capacity");

// The place of `name` in `names`; one past them for a name that is not
// there, which Row::set refuses.
template <std::size_t N>
constexpr std::size_t index_of(const std::array<std::string_view, N>& names, std::string_view name) {
    std::size_t index = 0;
    while (index < N && names[index] != name) {
        ++index;
    }
    return index;
}

// Names go into the schema as they are, so each must need no escaping in
// JSON; and no two fields of a table, or enumerators of an enum, share one.
template <std::size_t N>
constexpr bool plain_and_distinct(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i].empty() || index_of(names, names[i]) != i) {
            return false;
        }
        for (const char c : names[i]) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
                return false;
            }
        }
    }
    return true;
}

static_assert(plain_and_distinct(LOAD) && plain_and_distinct(SEARCH) && plain_and_distinct(LINE) &&
                  plain_and_distinct(SECTOR) && plain_and_distinct(WALL) && plain_and_distinct(SPRITE) &&
                  plain_and_distinct(SPRITE_READ),
              "a table's field names are plain and its own");

template <typename Enum>
constexpr bool well_named() {
    return enumerator_count<Enum>() > 0 && named_without_gap<Enum>() && plain_and_distinct(enumerator_names<Enum>());
}

static_assert(well_named<tagfind::LoadStatus>() && well_named<tagfind::MapField>() &&
                  well_named<tagfind::SearchMode>() && well_named<TagField>() && well_named<MapSourceKind>() &&
                  well_named<tagfind::SpriteTable>(),
              "every enumerator has one plain name of its own, with none past a gap");

// One row of a table whose fields are `Fields`, written a field at a time
// as set<index_of(Fields, "name")>(value): the index is a constant, so that
// a name the table does not have fails to compile.
template <const auto& Fields>
class Row {
public:
    explicit Row(std::int32_t* at) : at_(at) {}

    template <std::size_t Index>
    void set(std::int32_t value) const {
        static_assert(Index < Fields.size(), "the table has no field of that name");
        at_[Index] = value;
    }

private:
    std::int32_t* at_;
};

// Row `index` of `table`; the callers bound `index` by the table's rows.
template <const auto& Fields, std::size_t Size>
Row<Fields> row_of(std::array<std::int32_t, Size>& table, std::size_t index) {
    static_assert(Size % Fields.size() == 0, "a table holds whole rows");
    return Row<Fields>(table.data() + Fields.size() * index);
}

constexpr std::size_t SEARCHES = enumerator_count<TagField>();
// Each search lists a sector at most once.
constexpr std::size_t MOST_LINES = SEARCHES * static_cast<std::size_t>(tagfind::SECTOR_CAPACITY);

// A run's tables. Only the rows that the counts reach are ever read, so a
// run starts them anew by their counts and its rows, not by clearing the
// tables; the loaded sectors', walls' and sprites' tables are written from
// the map when they are first asked for, since a map that is only counted or
// indexed needs none or some of them.
struct Results {
    std::array<std::int32_t, LOAD.size()> load{};
    std::array<std::int32_t, SEARCH.size() * SEARCHES> searches{};
    int line_count = 0;
    std::array<std::int32_t, LINE.size() * MOST_LINES> lines{};
    int sector_count = 0;
    int wall_count = 0;
    int sprite_count = 0;
    bool sectors_written = false;
    bool walls_written = false;
    bool sprites_written = false;
    std::array<std::int32_t, SECTOR.size() * tagfind::SECTOR_CAPACITY> sectors{};
    std::array<std::int32_t, WALL.size() * tagfind::WALL_CAPACITY> walls{};
    std::array<std::int32_t, SPRITE_READ.size()> sprite_read{};
    std::array<std::int32_t, SPRITE.size() * tagfind::SPRITE_CAPACITY> sprites{};

    void start() {
        load = {};
        searches = {};
        line_count = 0;
        sector_count = 0;
        wall_count = 0;
        sprite_count = 0;
        sectors_written = false;
        walls_written = false;
        sprites_written = false;
        sprite_read = {};
    }
};

// Hundreds of KB each: kept in static storage, as the console tool keeps its
// map, and cleared before each run, since run() wants a map of zeros; the
// map stays as the run loaded it until the next. The sprites' records are
// read over the last map's, only the count of them read being the table's.
MapData map;
Sprites sprites;
Results results;
// The last run's map, as it lies in `input`, and its fingerprint.
std::string_view last_map;
std::array<std::uint32_t, 2> fingerprint{};
std::vector<unsigned char> input;
std::string output;
// Made at the first call of tagfind_schema.
std::string schema;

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

// An offset or length in a run's output, which is far shorter than 2 GiB:
// two prompts and at most MOST_LINES lines of LONGEST_REPORT_LINE bytes.
std::int32_t output_int(std::size_t bytes) {
    static_assert(MOST_LINES * tagfind::LONGEST_REPORT_LINE < std::numeric_limits<std::int32_t>::max() / 2,
                  "a run's output is far within an int32");
    return static_cast<std::int32_t>(bytes);
}

// The search's row: its tag_field ordinal is below SEARCHES.
Row<SEARCH> search_row(TagField field) {
    return row_of<SEARCH>(results.searches, static_cast<std::size_t>(field));
}

// Copies into the tables what the run tells of each prompt and line as it
// writes them.
class Recorder final : public tagfind::DialogueObserver {
public:
    void prompt_written(TagField field, std::size_t offset, std::size_t length) override {
        const Row<SEARCH> row = search_row(field);
        row.set<index_of(SEARCH, "first_line")>(results.line_count);
        row.set<index_of(SEARCH, "prompt_start")>(output_int(offset));
        row.set<index_of(SEARCH, "prompt_length")>(output_int(length));
    }

    void line_written(TagField field, const tagfind::ReportLine& line, std::size_t offset,
                      std::size_t length) override {
        const auto index = static_cast<std::size_t>(results.line_count);
        if (index >= MOST_LINES) {
            return;
        }
        // A listed sector's index is below the map's count, within its table.
        const tagfind::SectorRecord& sector = map.sectors[static_cast<std::size_t>(line.sector)];
        const Row<LINE> row = row_of<LINE>(results.lines, index);
        row.set<index_of(LINE, "search")>(static_cast<std::int32_t>(field));
        row.set<index_of(LINE, "sector")>(line.sector);
        row.set<index_of(LINE, "wall_count")>(line.wall_count);
        row.set<index_of(LINE, "first_wall")>(line.first_wall);
        row.set<index_of(LINE, "has_co_ords")>(line.has_co_ords ? 1 : 0);
        row.set<index_of(LINE, "x")>(line.x);
        row.set<index_of(LINE, "y")>(line.y);
        row.set<index_of(LINE, "lotag")>(sector.lotag());
        row.set<index_of(LINE, "hitag")>(sector.hitag());
        row.set<index_of(LINE, "start")>(output_int(offset));
        row.set<index_of(LINE, "length")>(output_int(length));
        ++results.line_count;
    }
};

void record_search(TagField field, const std::optional<tagfind::SearchOutcome>& outcome) {
    if (!outcome) {
        return;
    }
    const Row<SEARCH> row = search_row(field);
    row.set<index_of(SEARCH, "ran")>(1);
    row.set<index_of(SEARCH, "read_number")>(outcome->read_number ? 1 : 0);
    row.set<index_of(SEARCH, "has_value")>(outcome->value ? 1 : 0);
    row.set<index_of(SEARCH, "value")>(outcome->value.value_or(0));
    row.set<index_of(SEARCH, "lines")>(outcome->lines);
}

// What the run's outcome says besides what the Recorder was told, and the
// loaded map.
void record(const tagfind::RunOutcome& outcome) {
    const Row<LOAD> load = row_of<LOAD>(results.load, 0);
    load.set<index_of(LOAD, "status")>(static_cast<std::int32_t>(outcome.load.status));
    load.set<index_of(LOAD, "field")>(static_cast<std::int32_t>(outcome.load.field));
    load.set<index_of(LOAD, "found")>(outcome.load.found);
    load.set<index_of(LOAD, "capacity")>(capacity_of(outcome.load.field));
    if (!outcome.mode || outcome.load.status != tagfind::LoadStatus::loaded) {
        // A refused map has no plan: what a failed load left in the tables is not a map.
        return;
    }
    record_search(TagField::lotag, outcome.searches.lotag);
    record_search(TagField::hitag, outcome.searches.hitag);

    results.sector_count = map.listed_sectors();
    results.wall_count = std::clamp<int>(map.num_walls, 0, tagfind::WALL_CAPACITY);
    results.sprite_count = std::clamp(sprites.read.records, 0, tagfind::SPRITE_CAPACITY);
    const Row<SPRITE_READ> read = row_of<SPRITE_READ>(results.sprite_read, 0);
    read.set<index_of(SPRITE_READ, "status")>(static_cast<std::int32_t>(sprites.read.table));
    read.set<index_of(SPRITE_READ, "count")>(sprites.read.count);
    read.set<index_of(SPRITE_READ, "records")>(results.sprite_count);
    read.set<index_of(SPRITE_READ, "capacity")>(tagfind::SPRITE_CAPACITY);
}

// The loaded sectors' table: each sector's fields, and what a report line of
// it says of its first wall.
void write_sectors() {
    if (results.sectors_written) {
        return;
    }
    results.sectors_written = true;
    for (int i = 0; i < results.sector_count; ++i) {
        const tagfind::SectorRecord& sector = map.sectors[static_cast<std::size_t>(i)];
        const tagfind::ReportLine line = tagfind::report_line(map, i);
        const Row<SECTOR> row = row_of<SECTOR>(results.sectors, static_cast<std::size_t>(i));
        row.set<index_of(SECTOR, "first_wall")>(sector.first_wall());
        row.set<index_of(SECTOR, "wall_count")>(sector.wall_count());
        row.set<index_of(SECTOR, "lotag")>(sector.lotag());
        row.set<index_of(SECTOR, "hitag")>(sector.hitag());
        row.set<index_of(SECTOR, "has_co_ords")>(line.has_co_ords ? 1 : 0);
        row.set<index_of(SECTOR, "x")>(line.x);
        row.set<index_of(SECTOR, "y")>(line.y);
    }
}

// What the loaded walls' table says of each wall besides its record, found
// in time that grows with the walls and sectors, not with the walls that the
// sectors' ranges span (a thousand sectors spanning every wall each are 8M).
struct WallPlaces {
    // The lowest sector whose range holds the wall; -1 for none.
    std::array<std::int32_t, tagfind::WALL_CAPACITY> sector{};
    std::array<bool, tagfind::WALL_CAPACITY> in_loop{};
    // For the sectors: the first wall at or after each that no sector holds
    // yet, one past the table for none, as a forest each root of which is
    // such a wall.
    std::array<int, tagfind::WALL_CAPACITY + 1> unheld{};
    // For the loops: 0 for a wall not yet walked, 1 for one on the walk
    // under way, 2 for one whose walk has ended.
    std::array<std::uint8_t, tagfind::WALL_CAPACITY> walked{};
};

WallPlaces places;

// The first wall at or after `wall` that no sector holds yet; `walls` for none.
int first_unheld(int wall) {
    while (places.unheld[static_cast<std::size_t>(wall)] != wall) {
        // Halve the path as it is walked, so that later walks are short.
        const int up = places.unheld[static_cast<std::size_t>(wall)];
        places.unheld[static_cast<std::size_t>(wall)] = places.unheld[static_cast<std::size_t>(up)];
        wall = up;
    }
    return wall;
}

// Each of the first `walls` walls' sector: the sectors in ascending order
// each take the walls of their range that no lower one took.
void place_in_sectors(int walls) {
    for (int i = 0; i < walls; ++i) {
        places.sector[static_cast<std::size_t>(i)] = -1;
        places.unheld[static_cast<std::size_t>(i)] = i;
    }
    places.unheld[static_cast<std::size_t>(walls)] = walls;
    for (int s = 0; s < results.sector_count; ++s) {
        const tagfind::SectorRecord& sector = map.sectors[static_cast<std::size_t>(s)];
        const int low = std::max<int>(sector.first_wall(), 0);
        const int high = std::min(sector.first_wall() + std::max<int>(sector.wall_count(), 0), walls);
        if (low >= high) {
            continue;
        }
        for (int wall = first_unheld(low); wall < high; wall = first_unheld(wall)) {
            places.sector[static_cast<std::size_t>(wall)] = s;
            places.unheld[static_cast<std::size_t>(wall)] = wall + 1;
        }
    }
}

// Whether each of the first `walls` walls lies on a loop of next_wall links
// inside them. Each wall's one link makes the walls a graph in which a walk
// from any wall ends off the table, at a wall walked before, or on the walk
// itself, where it closes a loop; each wall is walked once.
void find_loops(int walls) {
    for (int i = 0; i < walls; ++i) {
        places.in_loop[static_cast<std::size_t>(i)] = false;
        places.walked[static_cast<std::size_t>(i)] = 0;
    }
    // The wall after `wall` in the table, or -1 where its link leaves it.
    const auto next = [&](int wall) {
        const int to = map.walls[static_cast<std::size_t>(wall)].next_wall();
        return to >= 0 && to < walls ? to : -1;
    };
    for (int start = 0; start < walls; ++start) {
        int wall = start;
        while (wall >= 0 && places.walked[static_cast<std::size_t>(wall)] == 0) {
            places.walked[static_cast<std::size_t>(wall)] = 1;
            wall = next(wall);
        }
        if (wall >= 0 && places.walked[static_cast<std::size_t>(wall)] == 1) {
            // Back on this walk: the walls from there on are a loop.
            int on = wall;
            do {
                places.in_loop[static_cast<std::size_t>(on)] = true;
                on = next(on);
            } while (on != wall);
        }
        for (wall = start; wall >= 0 && places.walked[static_cast<std::size_t>(wall)] == 1; wall = next(wall)) {
            places.walked[static_cast<std::size_t>(wall)] = 2;
        }
    }
}

void write_walls() {
    if (results.walls_written) {
        return;
    }
    results.walls_written = true;
    place_in_sectors(results.wall_count);
    find_loops(results.wall_count);
    for (std::size_t i = 0; i < static_cast<std::size_t>(results.wall_count); ++i) {
        const tagfind::WallRecord& wall = map.walls[i];
        const Row<WALL> row = row_of<WALL>(results.walls, i);
        row.set<index_of(WALL, "x")>(wall.x());
        row.set<index_of(WALL, "y")>(wall.y());
        row.set<index_of(WALL, "next_wall")>(wall.next_wall());
        row.set<index_of(WALL, "other_sector")>(wall.other_sector());
        row.set<index_of(WALL, "sector")>(places.sector[i]);
        row.set<index_of(WALL, "in_loop")>(places.in_loop[i] ? 1 : 0);
        row.set<index_of(WALL, "lotag")>(wall.lotag());
        row.set<index_of(WALL, "hitag")>(wall.hitag());
    }
}

void write_sprites() {
    if (results.sprites_written) {
        return;
    }
    results.sprites_written = true;
    for (std::size_t i = 0; i < static_cast<std::size_t>(results.sprite_count); ++i) {
        const tagfind::SpriteRecord& sprite = sprites.records[i];
        const Row<SPRITE> row = row_of<SPRITE>(results.sprites, i);
        row.set<index_of(SPRITE, "x")>(sprite.x());
        row.set<index_of(SPRITE, "y")>(sprite.y());
        row.set<index_of(SPRITE, "z")>(sprite.z());
        row.set<index_of(SPRITE, "sector")>(sprite.sector());
        row.set<index_of(SPRITE, "lotag")>(sprite.lotag());
        row.set<index_of(SPRITE, "hitag")>(sprite.hitag());
    }
}

// 64 bits that tell two readings of a map apart: a hash over its bytes, 4
// at a time in four lanes of their own (a multiply waits on the last one in
// its lane only, so that a map's worth takes a fraction of a read), and its
// length. Built from the bytes themselves, as every field is: the same bytes
// give the same fingerprint on any host.
std::array<std::uint32_t, 2> fingerprint_of(std::string_view bytes) {
    constexpr std::uint32_t prime = 0x01000193U;
    const auto word_at = [&](std::size_t at) {
        const auto byte = [&](std::size_t k) { return std::uint32_t{static_cast<unsigned char>(bytes[at + k])}; };
        return byte(0) | byte(1) << 8U | byte(2) << 16U | byte(3) << 24U;
    };
    std::array<std::uint32_t, 4> lanes{0x811c9dc5U, 0x9e3779b9U, 0x85ebca6bU, 0xc2b2ae35U};
    std::size_t i = 0;
    for (; i + 16 <= bytes.size(); i += 16) {
        for (std::size_t k = 0; k < 4; ++k) {
            lanes[k] = (lanes[k] ^ word_at(i + 4 * k)) * prime;
        }
    }
    for (; i < bytes.size(); ++i) {
        lanes[i % 4] = (lanes[i % 4] ^ static_cast<unsigned char>(bytes[i])) * prime;
    }
    std::uint64_t hash = bytes.size();
    for (const std::uint32_t lane : lanes) {
        hash = (hash ^ lane) * 0x100000001b3ULL;
        hash ^= hash >> 29U;
    }
    return {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(hash >> 32U)};
}

template <std::size_t N>
void append_names(std::string& json, std::string_view key, const std::array<std::string_view, N>& names) {
    json += '"';
    json += key;
    json += "\":[";
    for (std::size_t i = 0; i < N; ++i) {
        json += i == 0 ? "\"" : ",\"";
        json += names[i];
        json += '"';
    }
    json += ']';
}

std::string make_schema() {
    std::string json = "{\"tables\":{";
    append_names(json, "load", LOAD);
    json += ',';
    append_names(json, "search", SEARCH);
    json += ',';
    append_names(json, "line", LINE);
    json += ',';
    append_names(json, "sector", SECTOR);
    json += ',';
    append_names(json, "wall", WALL);
    json += ',';
    append_names(json, "sprite", SPRITE);
    json += ',';
    append_names(json, "sprite_read", SPRITE_READ);
    json += "},\"enums\":{";
    append_names(json, "load_status", enumerator_names<tagfind::LoadStatus>());
    json += ',';
    append_names(json, "map_field", enumerator_names<tagfind::MapField>());
    json += ',';
    append_names(json, "search_mode", enumerator_names<tagfind::SearchMode>());
    json += ',';
    append_names(json, "tag_field", enumerator_names<TagField>());
    json += ',';
    append_names(json, "map_source", enumerator_names<MapSourceKind>());
    json += ',';
    append_names(json, "sprite_table", enumerator_names<tagfind::SpriteTable>());
    json += "}}";
    return json;
}

}  // namespace

extern "C" {

// The project's version, as the build names it.
EMSCRIPTEN_KEEPALIVE const char* tagfind_version() {
    return TAGFIND_VERSION;
}

// The most bytes a run reads of a map, its sprite table included: the page
// need not read more of a picked file than this, since the binding never
// looks further.
EMSCRIPTEN_KEEPALIVE std::size_t tagfind_map_read_limit() {
    return tagfind::MAP_WITH_SPRITES_READ_LIMIT;
}

// The tables' and enums' names, as JSON:
//   {"tables":{"load":[...],"search":[...],"line":[...],"sector":[...],"wall":[...],
//              "sprite":[...],"sprite_read":[...]},
//    "enums":{"load_status":[...],"map_field":[...],"search_mode":[...],"tag_field":[...],
//             "map_source":[...],"sprite_table":[...]}}
// A table's list names its int32 fields in row order (a name's index is the
// field's offset in a row, the list's length the row's stride); an enum's
// names its enumerators in ordinal order, as the tables and tagfind_run
// give them.
//
// sprite_read is one row, how the sprite table after the walls was read: its
// status a sprite_table (absent where the file ends before the count, and
// with the row all 0 where no map loaded; empty for a count of 0 or less;
// whole; cut where the file ends inside the records that would be given, the
// first min(count, capacity); over_capacity where the count is above the
// capacity and the first capacity records are whole), the count the file
// holds, the records given, which are the sprite table's rows, and the
// capacity.
EMSCRIPTEN_KEEPALIVE const char* tagfind_schema() {
    if (schema.empty()) {
        schema = make_schema();
    }
    return schema.c_str();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagfind_schema_size() {
    static_cast<void>(tagfind_schema());
    return schema.size();
}

// Room for the next run's input: the picked name, the map's bytes and the
// answers, one after the other. Valid until the next call.
EMSCRIPTEN_KEEPALIVE unsigned char* tagfind_input(std::size_t size) {
    // Not cleared: the page writes all of it, and a map's worth of zeros
    // each run would cost a map of maps as much as reading them.
    input.resize(size);
    // The last run's map lay in the input, which this may have moved.
    last_map = {};
    return input.data();
}

// Runs the tool on the command line that `mode`, a search_mode ordinal,
// stands for (`NAME -lotag`, `NAME -hitag` or `NAME -lotag -hitag`), the
// answers being its standard input, and returns its exit status; any other
// `mode` is `NAME` alone, which prints the usage line. `source`, a
// map_source ordinal, says where the map comes from (any other is a file
// that could not be read). The sizes split the input; any that do not fit in
// it make it all empty.
EMSCRIPTEN_KEEPALIVE int tagfind_run(std::size_t name_size, std::size_t map_size, std::size_t answers_size, int mode,
                                     int source) {
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const bool fits = name_size <= all.size() && map_size <= all.size() - name_size &&
                      answers_size <= all.size() - name_size - map_size;
    const std::string_view name = fits ? all.substr(0, name_size) : std::string_view();
    const std::string_view bytes = fits ? all.substr(name_size, map_size) : std::string_view();
    last_map = bytes;
    const std::string_view answers = fits ? all.substr(name_size + map_size, answers_size) : std::string_view();

    tagfind::CommandLine line;
    line.words[0] = name;
    line.count = 1;
    if (mode >= 0 && static_cast<std::size_t>(mode) < enumerator_count<tagfind::SearchMode>()) {
        const auto searches = static_cast<tagfind::SearchMode>(mode);
        if (searches != tagfind::SearchMode::hitag_only) {
            line.words[line.count++] = tagfind::LOTAG_OPTION;
        }
        if (searches != tagfind::SearchMode::lotag_only) {
            line.words[line.count++] = tagfind::HITAG_OPTION;
        }
    }

    map = MapData{};
    sprites.read = {};
    results.start();
    const bool known = source >= 0 && static_cast<std::size_t>(source) < enumerator_count<MapSourceKind>();
    PickedMap picked(bytes, known ? static_cast<MapSourceKind>(source) : MapSourceKind::unreadable, sprites);
    tagfind::MemorySource typed(answers);
    tagfind::CharStream in(typed);
    tagfind::MemorySink out;
    Recorder recorder;
    const tagfind::RunOutcome outcome = tagfind::run(line, picked, map, in, out, &recorder);
    output = out.text();
    record(outcome);
    return outcome.status;
}

// The fingerprint of the last run's map (two uint32, the low half first):
// the page tells by it whether a map read again has changed.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tagfind_map_fingerprint() {
    fingerprint = fingerprint_of(last_map);
    return fingerprint.data();
}

// The bytes the run printed.
EMSCRIPTEN_KEEPALIVE const char* tagfind_output() {
    return output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagfind_output_size() {
    return output.size();
}

// The tables, each laid out as the schema's list of the same name says: one
// load row; one search row per tag_field; the report lines, as many as
// tagfind_line_count says; the loaded sectors and walls, as many as the
// map's counts say within the tables' capacity, none when the map was
// refused; one sprite_read row, and the sprites it gave.
EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_load() {
    return results.load.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_searches() {
    return results.searches.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_line_count() {
    return results.line_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_lines() {
    return results.lines.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_sector_count() {
    return results.sector_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_sectors() {
    write_sectors();
    return results.sectors.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_wall_count() {
    return results.wall_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_walls() {
    write_walls();
    return results.walls.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_sprite_read() {
    return results.sprite_read.data();
}

EMSCRIPTEN_KEEPALIVE int tagfind_sprite_count() {
    return results.sprite_count;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tagfind_sprites() {
    write_sprites();
    return results.sprites.data();
}

}  // extern "C"
