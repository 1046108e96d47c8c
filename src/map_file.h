// The map file format and its loading.
//
// A map file is little-endian throughout and is read as one forward stream:
//
//   offset            width     field
//   0                 4         version, int32; MAP_VERSION is the only one accepted
//   4                 16        not interpreted; skipped
//   20                2         num_sectors, int16
//   22                40 * S    S sector records (S = num_sectors when above zero, else 0)
//   22 + 40S          2         num_walls, int16
//   24 + 40S          32 * W    W wall records (W likewise)
//   24 + 40S + 32W    any       never read by the console tool
//
// What follows the wall records is the sprite table, which only the browser
// page reads (read_sprites), and no further than its end:
//
//   24 + 40S + 32W    2         num_sprites, int16; a file that ends before it has no sprites
//   26 + 40S + 32W    44 * P    P sprite records (P = num_sprites within 0 ... SPRITE_CAPACITY)
//
// A record is held whole, as the bytes the file supplied; the few fields the
// tool interprets are decoded from those bytes on demand, byte by byte, so the
// result never depends on the host's byte order or alignment.
#ifndef TAGFIND_MAP_FILE_H
#define TAGFIND_MAP_FILE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console.h"

namespace tagfind {

constexpr std::int32_t MAP_VERSION = 7;
constexpr int SECTOR_CAPACITY = 1024;
constexpr int WALL_CAPACITY = 8192;
constexpr int SPRITE_CAPACITY = 4096;

constexpr std::size_t VERSION_SIZE = 4;
constexpr std::size_t SKIPPED_HEADER_SIZE = 16;
constexpr std::size_t COUNT_SIZE = 2;
constexpr std::size_t SECTOR_RECORD_SIZE = 40;
constexpr std::size_t WALL_RECORD_SIZE = 32;
constexpr std::size_t SPRITE_RECORD_SIZE = 44;

// The most bytes a load reads: the header, both counts and full tables.
constexpr std::size_t MAP_READ_LIMIT = VERSION_SIZE + SKIPPED_HEADER_SIZE + 2 * COUNT_SIZE +
                                       SECTOR_CAPACITY * SECTOR_RECORD_SIZE + WALL_CAPACITY * WALL_RECORD_SIZE;
// The most bytes a load and the sprite table's read after it take together:
// the browser page need not read more of a picked file.
constexpr std::size_t MAP_WITH_SPRITES_READ_LIMIT = MAP_READ_LIMIT + COUNT_SIZE + SPRITE_CAPACITY * SPRITE_RECORD_SIZE;

// Little-endian two's complement fields at a fixed offset of a fixed-size
// record; the offset is checked against the record's size when compiling.
template <std::size_t Offset, std::size_t N>
constexpr std::int16_t le16_at(const std::array<unsigned char, N>& bytes) {
    static_assert(Offset + 2 <= N, "field lies outside its record");
    const unsigned u = static_cast<unsigned>(bytes[Offset]) | static_cast<unsigned>(bytes[Offset + 1]) << 8U;
    // Written out rather than cast so that the result is defined on every compiler.
    return static_cast<std::int16_t>(u < 0x8000U ? static_cast<int>(u) : static_cast<int>(u) - 0x10000);
}

template <std::size_t Offset, std::size_t N>
constexpr std::int32_t le32_at(const std::array<unsigned char, N>& bytes) {
    static_assert(Offset + 4 <= N, "field lies outside its record");
    const std::uint32_t u =
        static_cast<std::uint32_t>(bytes[Offset]) | static_cast<std::uint32_t>(bytes[Offset + 1]) << 8U |
        static_cast<std::uint32_t>(bytes[Offset + 2]) << 16U | static_cast<std::uint32_t>(bytes[Offset + 3]) << 24U;
    if (u < 0x80000000U) {
        return static_cast<std::int32_t>(u);
    }
    return static_cast<std::int32_t>(u - 0x80000000U) - 0x7FFFFFFF - 1;
}

// Where the interpreted fields lie in their records, in this one place for
// the console's loader and the page's reader alike; every other byte is held
// but never read. The console tool reads a sector's four fields and a wall's
// point; the rest only the page reads.
constexpr std::size_t FIRST_WALL_OFFSET = 0;
constexpr std::size_t WALL_COUNT_OFFSET = 2;
constexpr std::size_t LOTAG_OFFSET = 34;
constexpr std::size_t HITAG_OFFSET = 36;
constexpr std::size_t X_OFFSET = 0;
constexpr std::size_t Y_OFFSET = 4;
constexpr std::size_t NEXT_WALL_OFFSET = 8;
constexpr std::size_t OTHER_SECTOR_OFFSET = 12;
constexpr std::size_t WALL_LOTAG_OFFSET = 26;
constexpr std::size_t WALL_HITAG_OFFSET = 28;
constexpr std::size_t SPRITE_X_OFFSET = 0;
constexpr std::size_t SPRITE_Y_OFFSET = 4;
constexpr std::size_t SPRITE_Z_OFFSET = 8;
constexpr std::size_t SPRITE_SECTOR_OFFSET = 24;
constexpr std::size_t SPRITE_LOTAG_OFFSET = 38;
constexpr std::size_t SPRITE_HITAG_OFFSET = 40;

struct SectorRecord {
    std::array<unsigned char, SECTOR_RECORD_SIZE> bytes{};

    std::int16_t first_wall() const { return le16_at<FIRST_WALL_OFFSET>(bytes); }
    std::int16_t wall_count() const { return le16_at<WALL_COUNT_OFFSET>(bytes); }
    std::int16_t lotag() const { return le16_at<LOTAG_OFFSET>(bytes); }
    std::int16_t hitag() const { return le16_at<HITAG_OFFSET>(bytes); }
};

struct WallRecord {
    std::array<unsigned char, WALL_RECORD_SIZE> bytes{};

    std::int32_t x() const { return le32_at<X_OFFSET>(bytes); }
    std::int32_t y() const { return le32_at<Y_OFFSET>(bytes); }
    // The wall whose point ends this one, the next of its loop.
    std::int16_t next_wall() const { return le16_at<NEXT_WALL_OFFSET>(bytes); }
    // The sector on the wall's other side; -1 for none.
    std::int16_t other_sector() const { return le16_at<OTHER_SECTOR_OFFSET>(bytes); }
    std::int16_t lotag() const { return le16_at<WALL_LOTAG_OFFSET>(bytes); }
    std::int16_t hitag() const { return le16_at<WALL_HITAG_OFFSET>(bytes); }
};

// An object placed in a map: a switch, an effect, an activator, an item.
struct SpriteRecord {
    std::array<unsigned char, SPRITE_RECORD_SIZE> bytes{};

    std::int32_t x() const { return le32_at<SPRITE_X_OFFSET>(bytes); }
    std::int32_t y() const { return le32_at<SPRITE_Y_OFFSET>(bytes); }
    std::int32_t z() const { return le32_at<SPRITE_Z_OFFSET>(bytes); }
    // The sector it stands in; -1 for none.
    std::int16_t sector() const { return le16_at<SPRITE_SECTOR_OFFSET>(bytes); }
    std::int16_t lotag() const { return le16_at<SPRITE_LOTAG_OFFSET>(bytes); }
    std::int16_t hitag() const { return le16_at<SPRITE_HITAG_OFFSET>(bytes); }
};

static_assert(sizeof(SectorRecord) == SECTOR_RECORD_SIZE && sizeof(WallRecord) == WALL_RECORD_SIZE &&
                  sizeof(SpriteRecord) == SPRITE_RECORD_SIZE,
              "a table entry holds exactly one file record");

// The loaded map. Everything the file did not supply stays zero. After a
// successful load num_sectors and num_walls are at most their table's
// capacity; either may be zero or negative, which means no records.
struct MapData {
    std::array<SectorRecord, SECTOR_CAPACITY> sectors{};
    std::array<WallRecord, WALL_CAPACITY> walls{};
    std::int16_t num_sectors = 0;
    std::int16_t num_walls = 0;

    // The sectors that a search visits: 0 up to num_sectors - 1, none when it is zero or less.
    int listed_sectors() const { return std::clamp<int>(num_sectors, 0, SECTOR_CAPACITY); }
};

// How a load ended. Every way but `loaded` and `cannot_open` is a bad file,
// which "Bad File: %s" reports alike; the page says which.
enum class LoadStatus : std::uint8_t {
    loaded,
    cannot_open,
    too_short,      // the file ends inside the version or a count
    bad_version,    // the version is not MAP_VERSION
    over_capacity,  // a count is above its table's capacity
};

// The header fields that a bad file can fail in.
enum class MapField : std::uint8_t { none, version, sector_count, wall_count };

// How the sprite table after the walls was read.
enum class SpriteTable : std::uint8_t {
    absent,         // the file ends before the count, as a map written without sprites
    empty,          // the count is 0 or less
    whole,          // every record the count names
    cut,            // the file ends inside the records that would be given
    over_capacity,  // the count is above SPRITE_CAPACITY: the first SPRITE_CAPACITY records
};

// The enumerators' names, for a front end that names them rather than
// numbering them. No default, and -Wswitch an error here in every build, so
// that an enumerator left without a name fails to compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::string_view name_of(LoadStatus status) {
    switch (status) {
        case LoadStatus::loaded:
            return "loaded";
        case LoadStatus::cannot_open:
            return "cannot_open";
        case LoadStatus::too_short:
            return "too_short";
        case LoadStatus::bad_version:
            return "bad_version";
        case LoadStatus::over_capacity:
            return "over_capacity";
    }
    return {};
}

constexpr std::string_view name_of(MapField field) {
    switch (field) {
        case MapField::none:
            return "none";
        case MapField::version:
            return "version";
        case MapField::sector_count:
            return "sector_count";
        case MapField::wall_count:
            return "wall_count";
    }
    return {};
}

constexpr std::string_view name_of(SpriteTable table) {
    switch (table) {
        case SpriteTable::absent:
            return "absent";
        case SpriteTable::empty:
            return "empty";
        case SpriteTable::whole:
            return "whole";
        case SpriteTable::cut:
            return "cut";
        case SpriteTable::over_capacity:
            return "over_capacity";
    }
    return {};
}
#pragma GCC diagnostic pop

struct LoadResult {
    LoadStatus status = LoadStatus::loaded;
    // Where a bad file went wrong, and what it holds there: the version, or
    // the count above capacity; zero for a field the file ends inside.
    MapField field = MapField::none;
    std::int32_t found = 0;
};

constexpr bool is_bad_file(LoadStatus status) {
    return status != LoadStatus::loaded && status != LoadStatus::cannot_open;
}

// A map file's bytes as one forward stream. read() delivers `size` bytes but
// at the stream's end, where it delivers what there is; skip() moves forward
// `count` bytes, without reading them where the stream allows that.
class MapStream {
public:
    MapStream() = default;
    MapStream(const MapStream&) = delete;
    MapStream& operator=(const MapStream&) = delete;
    virtual ~MapStream() = default;
    virtual std::size_t read(unsigned char* buffer, std::size_t size) = 0;
    virtual void skip(std::size_t count) = 0;
};

// A map file held in memory, such as one picked in the browser page.
class MemoryMapStream final : public MapStream {
public:
    explicit MemoryMapStream(std::string_view bytes) : rest_(bytes) {}
    std::size_t read(unsigned char* buffer, std::size_t size) override;
    void skip(std::size_t count) override { rest_.remove_prefix(std::min(count, rest_.size())); }

private:
    std::string_view rest_;
};

// Reads a map from a stream at its first byte into `map`, which must be all
// zeros, as a new one is. Reads nothing after the wall records: a map that
// loads leaves the stream at the byte after them, or at its end. A file that
// ends inside its records loads what it holds; one that ends inside the
// version or a count, has another version, or has a count above its table's
// capacity is a bad file.
LoadResult read_map(MapStream& file, MapData& map);

using SpriteTableRecords = std::array<SpriteRecord, SPRITE_CAPACITY>;

// What read_sprites found: how the table was read, the count the file holds
// (0 where it holds none) and how many whole records it gave, at most
// SPRITE_CAPACITY.
struct SpriteRead {
    SpriteTable table = SpriteTable::absent;
    std::int16_t count = 0;
    int records = 0;
};

// Reads the sprite table from a stream at its count, the byte after the wall
// records where read_map leaves a map that loads, into the front of
// `sprites`: the first min(count, SPRITE_CAPACITY) records, of which the whole
// ones are given. Reads nothing past them. No entry past the records given is
// the table's: those are left as they were, but for one the file ends inside,
// which holds the bytes it has.
SpriteRead read_sprites(MapStream& file, SpriteTableRecords& sprites);

// The name that is opened and that "Bad File: %s" shows: the typed name and
// the suffix after it, kept apart so that resolving a name of any length
// needs no memory of its own.
struct MapName {
    std::string_view typed;
    std::string_view suffix;
};

// ".map" is added only when the typed name holds no '.' anywhere, directory part included.
MapName resolve_map_name(std::string_view typed_name);

// Where a run finds the map that its command line names: files for the
// console tool, the picked file for the browser page.
class MapSource {
public:
    MapSource() = default;
    MapSource(const MapSource&) = delete;
    MapSource& operator=(const MapSource&) = delete;
    virtual ~MapSource() = default;
    virtual MapName resolve(std::string_view typed_name) const = 0;
    // Reads the map of that name into `map`, which must be all zeros.
    virtual LoadResult load(const MapName& name, MapData& map) = 0;
};

// Loads the map named on the command line from `maps` into `map`. On failure
// writes the failure message, which has no line end, to `out`, and the run is
// to end with exit status 1; writes nothing on success.
LoadResult load_map(std::string_view typed_name, MapSource& maps, MapData& map, TextSink& out);

}  // namespace tagfind

#endif
