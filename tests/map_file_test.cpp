/*
 * Checks the reading of map files at three levels: decoding fields from raw record bytes, reading
 * a map and its sprite table from a stream, and opening a file by a typed name. Inputs are byte
 * strings, largely built with map_writer, and what the reader holds afterwards is compared with
 * the fields or bytes that went in. The layout runs version, 16 bytes, sector count, 40-byte
 * sectors, wall count, 32-byte walls, sprite count, 44-byte sprites. When one stream serves both
 * readers, read_map has to come before read_sprites, because the position it leaves is where the
 * sprite table starts.
 */
#include "map_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "map_writer.h"
#include "test_files.h"

namespace tagfind {
namespace {

using map_writer::SectorFields;
using map_writer::WallFields;
using test::read_map_bytes;

// make_unique with empty parentheses value-initialises the map rather than leaving plain members
// indeterminate, which matters to the tests that expect zeros in records no load has filled.
std::unique_ptr<MapData> empty_map() {
    return std::make_unique<MapData>();
}

// A size of 0 gives true without touching the pointer, which may then be one past the end of a
// record. TruncatedAtEveryLength relies on this when a wall is held whole and 32 - 32 bytes are
// left to check.
bool all_zero(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// Both widths are read from the same four bytes, the 16-bit value from the first two. The sign has
// to come from the top byte of the field's own width: FF FF FF 7F is -1 as 16 bits yet INT32_MAX
// as 32.
TEST(Decoding, FieldsAreLittleEndianTwosComplement) {
    struct Case {
        std::array<unsigned char, 4> bytes;
        std::int16_t as16;
        std::int32_t as32;
    };
    // 00 80 00 80 is 0x80008000 low byte first, and as a signed value that is 0x80008000 -
    // 0x100000000 = -0x7FFF8000. The row with 07 in its last byte settles the byte order: read
    // high byte first it would be 7, not 0x07000000.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0, 0},
        {{0x07, 0x00, 0x00, 0x00}, 7, 7},
        {{0x00, 0x00, 0x00, 0x07}, 0, 0x07000000},
        {{0x34, 0x12, 0x78, 0x56}, 0x1234, 0x56781234},
        {{0xFF, 0x7F, 0xFF, 0x7F}, 32767, 0x7FFF7FFF},
        {{0x00, 0x80, 0x00, 0x80}, -32768, -0x7FFF8000},
        {{0xFF, 0xFF, 0xFF, 0x7F}, -1, INT32_MAX},
        {{0x00, 0x00, 0x00, 0x80}, 0, INT32_MIN},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1, -1},
        {{0x00, 0xFC, 0xFF, 0xFF}, -1024, -1024},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(le16_at<0>(c.bytes), c.as16);
        EXPECT_EQ(le32_at<0>(c.bytes), c.as32);
    }
}

TEST(Decoding, RecordFieldsComeFromTheirOffsets) {
    // 300 is 0x012C, so a count taken from one byte would come out as 44. The negative values show
    // that the 16-bit fields are signed.
    const std::string sector = map_writer::sector_record({-2, 300, -7, 0x1234}, '\x5A');
    SectorRecord s;
    // std::copy checks no bounds, so the writer's record must not be longer than the bytes array
    // it lands in.
    std::copy(sector.begin(), sector.end(), s.bytes.begin());
    EXPECT_EQ(s.first_wall(), -2);
    EXPECT_EQ(s.wall_count(), 300);
    EXPECT_EQ(s.lotag(), -7);
    EXPECT_EQ(s.hitag(), 0x1234);

    const std::string wall = map_writer::wall_record({2048, -1024, 8191, -1, -32768, 0x7A5A}, '\x5A');
    WallRecord w;
    std::copy(wall.begin(), wall.end(), w.bytes.begin());
    EXPECT_EQ(w.x(), 2048);
    EXPECT_EQ(w.y(), -1024);
    EXPECT_EQ(w.next_wall(), 8191);
    EXPECT_EQ(w.other_sector(), -1);
    EXPECT_EQ(w.lotag(), -32768);
    EXPECT_EQ(w.hitag(), 0x7A5A);

    // 70000 is 0x11170 and would read as 4464 from two bytes, so y has to be taken from four.
    const std::string sprite = map_writer::sprite_record({-5, 70000, INT32_MIN, 1023, -9, 0x0D0A}, '\x5A');
    SpriteRecord p;
    std::copy(sprite.begin(), sprite.end(), p.bytes.begin());
    EXPECT_EQ(p.x(), -5);
    EXPECT_EQ(p.y(), 70000);
    EXPECT_EQ(p.z(), INT32_MIN);
    EXPECT_EQ(p.sector(), 1023);
    EXPECT_EQ(p.lotag(), -9);
    EXPECT_EQ(p.hitag(), 0x0D0A);
}

// The page's fields, from raw bytes at the offsets the format gives them,
// low byte first, whatever the bytes around them hold.
TEST(Decoding, ThePagesFieldsAreLittleEndianAtTheirOffsets) {
    // The bytes are placed by hand here instead of by map_writer. A wrong offset shared by the
    // writer and the accessors would cancel out in the test above, but not in this one.
    WallRecord w;
    // The filler makes a misplaced read visible: next_wall taken from offset 9 instead of 8 would
    // pick up 01 A5 and give 0xA501 rather than 0x0102.
    w.bytes.fill(0xA5);
    const std::pair<std::size_t, std::array<unsigned char, 2>> wall_fields[] = {
        {8, {0x02, 0x01}}, {12, {0xFE, 0xFF}}, {26, {0x34, 0x12}}, {28, {0x00, 0x80}}};
    for (const auto& [offset, bytes] : wall_fields) {
        w.bytes[offset] = bytes[0];
        w.bytes[offset + 1] = bytes[1];
    }
    EXPECT_EQ(w.next_wall(), 0x0102);
    EXPECT_EQ(w.other_sector(), -2);
    EXPECT_EQ(w.lotag(), 0x1234);
    EXPECT_EQ(w.hitag(), -32768);

    SpriteRecord p;
    p.bytes.fill(0xA5);
    // Three 32-bit values back to back from offset 0: 78 56 34 12 is x = 0x12345678, 00 00 00 80
    // is y = INT32_MIN, and FF FF FF 7F is z = INT32_MAX.
    const std::array<unsigned char, 12> point = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00,
                                                 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
    std::copy(point.begin(), point.end(), p.bytes.begin());
    const std::pair<std::size_t, std::array<unsigned char, 2>> sprite_fields[] = {
        {24, {0x00, 0x04}}, {38, {0xFF, 0xFF}}, {40, {0x05, 0x00}}};
    for (const auto& [offset, bytes] : sprite_fields) {
        p.bytes[offset] = bytes[0];
        p.bytes[offset + 1] = bytes[1];
    }
    EXPECT_EQ(p.x(), 0x12345678);
    EXPECT_EQ(p.y(), INT32_MIN);
    EXPECT_EQ(p.z(), INT32_MAX);
    EXPECT_EQ(p.sector(), 1024);
    EXPECT_EQ(p.lotag(), -1);
    EXPECT_EQ(p.hitag(), 5);
}

// The result owns its characters, while the typed part of a MapName points into the string it was
// resolved from, so this copy can outlive that string.
std::string resolved(const MapName& name) {
    return std::string(name.typed) + std::string(name.suffix);
}

// Drops the field and the value found, so tests that check why a file was refused call
// read_map_bytes directly.
LoadStatus status_of(const std::string& bytes, MapData& map) {
    return read_map_bytes(bytes, map).status;
}

TEST(ResolveMapName, AddsTheSuffixOnlyWhereTheNameHasNoDot) {
    // A dot counts wherever it stands, in a folder's name too: "maps.old/level" and "./level" stay
    // as typed, and so does "level." with its trailing dot. An empty name has no dot and becomes
    // ".map".
    const std::pair<std::string, std::string> cases[] = {
        {"level", "level.map"},
        {"LEVEL.MAP", "LEVEL.MAP"},
        {"level.", "level."},
        {"maps.old/level", "maps.old/level"},
        {"../level", "../level"},
        {"./level", "./level"},
        {"maps/level", "maps/level.map"},
        {"", ".map"},
        {"-lotag", "-lotag.map"},
        {"a b", "a b.map"},
    };
    for (const auto& [typed, resolved_name] : cases) {
        EXPECT_EQ(resolved(resolve_map_name(typed)), resolved_name) << "typed: " << typed;
        // Comparing addresses, not text, pins down that the result refers to the caller's
        // characters. The typed string must therefore live as long as the MapName is used.
        EXPECT_EQ(resolve_map_name(typed).typed.data(), typed.data()) << "the typed name is not copied";
    }
}

TEST(ReadMap, LoadsRecordsWholeAndTheirFields) {
    // With two sectors and five walls, the sectors start at 22, the wall count at 22 + 2 * 40 =
    // 102 and the walls at 104. The offsets in the loops below hold for these counts alone.
    const std::string bytes =
        map_writer::map_file({{0, 4, 5, 6}, {4, 3, -1, 5}}, {{2048, -1024}, {1, 2}, {3, 4}, {5, 6}, {7, 8}}, '\x0D');
    auto map = empty_map();
    ASSERT_EQ(status_of(bytes, *map), LoadStatus::loaded);
    EXPECT_EQ(map->num_sectors, 2);
    EXPECT_EQ(map->num_walls, 5);
    EXPECT_EQ(map->sectors[1].first_wall(), 4);
    EXPECT_EQ(map->sectors[1].wall_count(), 3);
    EXPECT_EQ(map->sectors[1].lotag(), -1);
    EXPECT_EQ(map->sectors[1].hitag(), 5);
    EXPECT_EQ(map->walls[0].x(), 2048);
    EXPECT_EQ(map->walls[0].y(), -1024);
    EXPECT_EQ(map->walls[4].y(), 8);
    // Every byte of every record is held as stored, the uninterpreted ones included.
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(std::string(map->sectors[k].bytes.begin(), map->sectors[k].bytes.end()),
                  bytes.substr(22 + 40 * k, 40));
    }
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(std::string(map->walls[k].bytes.begin(), map->walls[k].bytes.end()), bytes.substr(104 + 32 * k, 32));
    }
    // The first record past each count must be untouched, which shows that the counts, not the
    // table sizes, bound the reading.
    EXPECT_TRUE(all_zero(map->sectors[2].bytes.data(), 40));
    EXPECT_TRUE(all_zero(map->walls[5].bytes.data(), 32));
}

TEST(ReadMap, KeepsLineEndAndEndOfFileBytesAsStored) {
    // Stored low byte first, 0x0A0D becomes 0D 0A and 0x1A0A0D1A becomes 1A 0D 0A 1A. Windows text
    // mode would fold the line end into one byte and take 1A as the end of the file, shifting or
    // losing the fields after it.
    const std::string bytes = map_writer::map_file({{0x0A0D, 0x1A, 0x0D0A, 0x1A1A}}, {{0x1A0A0D1A, 0x0D}});
    auto map = empty_map();
    ASSERT_EQ(status_of(bytes, *map), LoadStatus::loaded);
    EXPECT_EQ(map->sectors[0].first_wall(), 0x0A0D);
    EXPECT_EQ(map->sectors[0].wall_count(), 0x1A);
    EXPECT_EQ(map->sectors[0].lotag(), 0x0D0A);
    EXPECT_EQ(map->sectors[0].hitag(), 0x1A1A);
    EXPECT_EQ(map->walls[0].x(), 0x1A0A0D1A);
    EXPECT_EQ(map->walls[0].y(), 0x0D);
}

TEST(ReadMap, AcceptsOnlyVersionSeven) {
    auto map = empty_map();
    // Two zero counts complete the smallest map, so the version is what decides between loaded and
    // refused in the cases below.
    const std::string rest = map_writer::le16(0) + map_writer::le16(0);
    EXPECT_EQ(status_of(map_writer::header(7) + rest, *map), LoadStatus::loaded);
    // Each refused with the version it holds, whichever of its bytes differ from 7's.
    for (const std::int32_t version : {6, 0x07000000, 7 + 0x100, 0x00010007, -7, 0}) {
        // The versions rule out partial comparisons: 7 + 0x100 shares its lowest byte with 7,
        // 0x00010007 its lower two, and 0x07000000 is 7 with its bytes reversed.
        const LoadResult result = read_map_bytes(map_writer::header(version) + rest, *map);
        EXPECT_EQ(result.status, LoadStatus::bad_version) << version;
        EXPECT_EQ(result.field, MapField::version) << version;
        EXPECT_EQ(result.found, version);
    }
    // Whatever the 16 bytes after the version hold.
    EXPECT_EQ(status_of(map_writer::header(7, '\xFF') + rest, *map), LoadStatus::loaded);
}

TEST(ReadMap, TwentyFourBytesMakeAnEmptyMap) {
    auto map = empty_map();
    ASSERT_EQ(status_of(map_writer::map_file({}, {}), *map), LoadStatus::loaded);
    EXPECT_EQ(map->num_sectors, 0);
    EXPECT_EQ(map->num_walls, 0);
}

TEST(ReadMap, ANegativeSectorCountReadsNoSectorAndStandsAsRead) {
    // The wall count follows the sector count directly, because -1 stands for no sector records.
    // Were it taken as a size, the two walls would be swallowed as sector data.
    const std::string bytes = map_writer::header() + map_writer::le16(-1) + map_writer::le16(2) +
                              map_writer::wall_record({11, 12}) + map_writer::wall_record({13, 14});
    auto map = empty_map();
    ASSERT_EQ(status_of(bytes, *map), LoadStatus::loaded);
    EXPECT_EQ(map->num_sectors, -1);
    EXPECT_EQ(map->num_walls, 2);
    EXPECT_EQ(map->walls[1].x(), 13);
    EXPECT_TRUE(all_zero(map->sectors[0].bytes.data(), 40));
}

TEST(ReadMap, ANegativeWallCountReadsNoWall) {
    // A wall record does follow the negative count, so the zeros checked at the end show that it
    // was left unread and not that the file had run out.
    const std::string bytes =
        map_writer::header() + map_writer::le16(0) + map_writer::le16(-32768) + map_writer::wall_record({11, 12});
    auto map = empty_map();
    ASSERT_EQ(status_of(bytes, *map), LoadStatus::loaded);
    EXPECT_EQ(map->num_walls, -32768);
    EXPECT_TRUE(all_zero(map->walls[0].bytes.data(), 32));
}

TEST(ReadMap, FullTablesLoadAndOneMoreIsRefused) {
    std::vector<SectorFields> sectors(SECTOR_CAPACITY);
    std::vector<WallFields> walls(WALL_CAPACITY);
    // Marks the last record of each table, so that a reader stopping one short of the capacity
    // would leave a 0 where 99 or -99 is expected.
    sectors.back().lotag = 99;
    walls.back().y = -99;
    auto map = empty_map();
    ASSERT_EQ(status_of(map_writer::map_file(sectors, walls), *map), LoadStatus::loaded);
    EXPECT_EQ(map->num_sectors, SECTOR_CAPACITY);
    EXPECT_EQ(map->num_walls, WALL_CAPACITY);
    EXPECT_EQ(map->sectors[SECTOR_CAPACITY - 1].lotag(), 99);
    EXPECT_EQ(map->walls[WALL_CAPACITY - 1].y(), -99);

    // Refused with the count that the file holds and the table it is too large for.
    struct Refused {
        std::string bytes;
        MapField field;
        std::int32_t count;
    };
    // The sector table is one too long only while too_many_sectors is built. It must shrink back
    // before the walls grow, or the second case would be refused for its sector count and the wall
    // check would not be reached.
    sectors.emplace_back();
    const std::string too_many_sectors = map_writer::map_file(sectors, walls);
    sectors.pop_back();
    walls.emplace_back();
    const Refused refused[] = {
        {too_many_sectors, MapField::sector_count, SECTOR_CAPACITY + 1},
        {map_writer::map_file(sectors, walls), MapField::wall_count, WALL_CAPACITY + 1},
        // The largest count a file can hold, with no records behind it.
        {map_writer::header() + map_writer::le16(32767), MapField::sector_count, 32767},
    };
    for (const Refused& r : refused) {
        // A new map for each refusal keeps what one attempt may have stored out of the next.
        auto fresh = empty_map();
        const LoadResult result = read_map_bytes(r.bytes, *fresh);
        EXPECT_EQ(result.status, LoadStatus::over_capacity);
        EXPECT_EQ(result.field, r.field);
        EXPECT_EQ(result.found, r.count);
    }
}

TEST(ReadMap, BytesAfterTheWallsChangeNothing) {
    // One wall is announced, so the extra wall record and the 1000 bytes appended below lie past
    // the map. The second wall staying zero shows the record was not taken in.
    const std::string bytes = map_writer::map_file({{0, 1, 2, 3}}, {{4, 5}});
    auto plain = empty_map();
    auto padded = empty_map();
    ASSERT_EQ(status_of(bytes, *plain), LoadStatus::loaded);
    ASSERT_EQ(status_of(bytes + map_writer::wall_record({6, 7}) + std::string(1000, '\x07'), *padded),
              LoadStatus::loaded);
    EXPECT_EQ(padded->num_walls, 1);
    EXPECT_TRUE(all_zero(padded->walls[1].bytes.data(), 32));
    EXPECT_EQ(padded->walls[0].bytes, plain->walls[0].bytes);
}

// Every prefix of a map file: a file that ends inside the version or a count
// is refused; one that ends inside the wall records loads what it holds.
TEST(ReadMap, TruncatedAtEveryLength) {
    const std::vector<SectorFields> sectors = {{0, 2, 1, 2}, {2, 1, 3, 4}};
    const std::vector<WallFields> walls = {{-1, -2}, {-3, -4}, {-5, -6}};
    const std::string full = map_writer::map_file(sectors, walls, '\x11');
    // 22 + 40 * 2 + 2 = 104, the first length at which both counts are present and the map loads.
    // With three walls the whole file is 104 + 96 = 200 bytes.
    const std::size_t walls_start = 22 + 40 * sectors.size() + 2;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string bytes = full.substr(0, length);
        auto map = empty_map();
        const LoadResult result = read_map_bytes(bytes, *map);
        // The boundaries are where each field ends, not where it starts: lengths 4 to 21 lack part
        // of the sector count or of the 16 bytes before it, and lengths 22 to 103 are put down to
        // the wall count even when the cut falls inside a sector.
        if (length < walls_start) {
            // Refused, naming the field that the file ends inside.
            const MapField field = length < 4    ? MapField::version
                                   : length < 22 ? MapField::sector_count
                                                 : MapField::wall_count;
            EXPECT_EQ(result.status, LoadStatus::too_short);
            EXPECT_EQ(result.field, field);
            continue;
        }
        ASSERT_EQ(result.status, LoadStatus::loaded);
        EXPECT_EQ(map->num_sectors, 2);
        EXPECT_EQ(map->num_walls, 3);
        for (std::size_t k = 0; k < walls.size(); ++k) {
            // At length 144 the first wall is whole, the second starts at 136 and holds 8 bytes,
            // and the third starts at 168 and holds none. The wall count is still 3, as the file
            // states it.
            const std::size_t start = walls_start + 32 * k;
            // The comparison has to come before the subtraction: with length below start, length -
            // start would wrap to a huge unsigned value and min would expect 32 bytes that the
            // file does not have.
            const std::string expected =
                length > start ? full.substr(start, std::min<std::size_t>(32, length - start)) : "";
            const auto& held = map->walls[k].bytes;
            EXPECT_EQ(std::string(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
            // The part of the record that the file did not reach must be zero, so a cut wall holds
            // no stray bytes.
            EXPECT_TRUE(all_zero(held.data() + expected.size(), 32 - expected.size()));
        }
    }
}

TEST(ReadMap, AFileEndingInsideTheSectorsIsRefusedForItsMissingWallCount) {
    // Three sectors are announced and one is present, 62 bytes in total. The shortage goes
    // unreported at the sectors and surfaces at the next field, the wall count.
    const std::string bytes = map_writer::header() + map_writer::le16(3) + map_writer::sector_record({1, 2, 3, 4});
    auto map = empty_map();
    const LoadResult result = read_map_bytes(bytes, *map);
    EXPECT_EQ(result.status, LoadStatus::too_short);
    EXPECT_EQ(result.field, MapField::wall_count);
}

// A stream over bytes in memory that counts how far into them it was asked
// to go, reads and skips alike.
class CountingStream final : public MapStream {
public:
    explicit CountingStream(std::string_view bytes) : stream_(bytes) {}
    std::size_t read(unsigned char* buffer, std::size_t size) override {
        // Counts the bytes requested, not those delivered, so a read that runs off the end of the
        // data still adds its full size.
        asked_ += size;
        return stream_.read(buffer, size);
    }
    void skip(std::size_t count) override {
        asked_ += count;
        stream_.skip(count);
    }
    std::size_t asked() const { return asked_; }

private:
    MemoryMapStream stream_;
    std::size_t asked_ = 0;
};

// Sprite `i` of the tests' tables, each field its own of every other sprite's.
map_writer::SpriteFields test_sprite(int i) {
    // Sprite 8, for example, is {17, -40, 1008, 0, -8, 9}. The sector repeats every seven sprites
    // and runs from -1 to 5, while the other fields differ from sprite to sprite. The casts are
    // needed because brace initialisation rejects narrowing from int.
    return {3 * i - 7,
            -5 * i,
            1000 + i,
            static_cast<std::int16_t>(i % 7 - 1),
            static_cast<std::int16_t>(-i),
            static_cast<std::int16_t>(i + 1)};
}

std::vector<map_writer::SpriteFields> test_sprites(int count) {
    std::vector<map_writer::SpriteFields> sprites;
    sprites.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sprites.push_back(test_sprite(i));
    }
    return sprites;
}

// The records of a sprite table, without its count.
std::string sprite_records(int count) {
    // Cutting the count off lets a test put a different one in front, so that the count and the
    // number of records present can disagree.
    return map_writer::sprite_table(test_sprites(count), '\x3C').substr(COUNT_SIZE);
}

// Looks at the first `records` entries and says nothing about those after them. With 0 it checks
// nothing.
void expect_test_sprites(const SpriteTableRecords& sprites, int records) {
    for (int i = 0; i < records; ++i) {
        SCOPED_TRACE("sprite " + std::to_string(i));
        const SpriteRecord& sprite = sprites[static_cast<std::size_t>(i)];
        const map_writer::SpriteFields fields = test_sprite(i);
        EXPECT_EQ(sprite.x(), fields.x);
        EXPECT_EQ(sprite.y(), fields.y);
        EXPECT_EQ(sprite.z(), fields.z);
        EXPECT_EQ(sprite.sector(), fields.sector);
        EXPECT_EQ(sprite.lotag(), fields.lotag);
        EXPECT_EQ(sprite.hitag(), fields.hitag);
    }
}

// Every count a table can hold, and a file that ends anywhere in it: what
// the table gives, and that nothing past it, nor past the capacity's
// records, is asked of the stream.
TEST(ReadSprites, EveryCountAndEveryEndOfFile) {
    constexpr int FULL = SPRITE_CAPACITY;
    struct Case {
        const char* what;
        std::string bytes;
        SpriteTable table;
        // The count as the file states it, negative or over the capacity included, and 0 where
        // there is none to read.
        std::int16_t count;
        // The number of records read whole. It falls below the count when the file ends early or
        // the capacity is exceeded.
        int records;
    };
    const std::string one = sprite_records(1);
    // A partial record does not count: 2 * 44 + 43 = 131 bytes hold two sprites and all but one
    // byte of the third, so records is 2. Where a table is both over the capacity and cut short of
    // it, the result is cut, not over_capacity.
    const Case cases[] = {
        {"no count", "", SpriteTable::absent, 0, 0},
        {"one byte of the count", "\x01", SpriteTable::absent, 0, 0},
        {"-1", map_writer::le16(-1) + one, SpriteTable::empty, -1, 0},
        {"the lowest count", map_writer::le16(-32768) + one, SpriteTable::empty, -32768, 0},
        {"0", map_writer::le16(0) + one, SpriteTable::empty, 0, 0},
        {"1", map_writer::le16(1) + one + one, SpriteTable::whole, 1, 1},
        // Low byte first: 0x0102 read high byte first would be 0x0201, past the file.
        {"258, as bytes 02 01", std::string("\x02\x01", 2) + sprite_records(258), SpriteTable::whole, 258, 258},
        {"a full table", map_writer::le16(FULL) + sprite_records(FULL + 1), SpriteTable::whole, FULL, FULL},
        {"one over", map_writer::le16(FULL + 1) + sprite_records(FULL + 1), SpriteTable::over_capacity, FULL + 1, FULL},
        {"the highest count", map_writer::le16(32767) + sprite_records(FULL), SpriteTable::over_capacity, 32767, FULL},
        {"cut inside a record", map_writer::le16(3) + sprite_records(3).substr(0, 2 * 44 + 43), SpriteTable::cut, 3, 2},
        {"cut inside the first record", map_writer::le16(1) + one.substr(0, 1), SpriteTable::cut, 1, 0},
        {"cut at a record's end", map_writer::le16(3) + sprite_records(2), SpriteTable::cut, 3, 2},
        {"over and cut short of the capacity",
         map_writer::le16(FULL + 1) + sprite_records(FULL).substr(0, 4000 * 44 + 1), SpriteTable::cut, FULL + 1, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprites = std::make_unique<SpriteTableRecords>();
        CountingStream stream(c.bytes);
        const SpriteRead read = read_sprites(stream, *sprites);
        EXPECT_EQ(read.table, c.table);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.records, c.records);
        expect_test_sprites(*sprites, read.records);
        // Clamps to what the reader may ask for: nothing for a zero or negative count, which would
        // wrap if cast to size_t, and at most the capacity's records for a larger one.
        const std::size_t given = c.count > 0 ? static_cast<std::size_t>(std::min<int>(c.count, FULL)) : 0;
        // The total is exact even where the file is cut: a count of 3 asks for 3 * 44 = 132 bytes
        // after the count, however few are there. For a count of 1 with two records present,
        // asking for the second would show as 44 too many.
        EXPECT_EQ(stream.asked(), COUNT_SIZE + 44 * given);
    }
}

// The page reads the table from the stream that loaded the map, where
// read_map leaves it: straight after the wall records, whatever the counts.
TEST(ReadSprites, TheTableIsTheBytesAfterTheWallRecords) {
    const std::string sprites = map_writer::sprite_table(test_sprites(3), '\x7E');
    struct Case {
        const char* what;
        std::string map;
        SpriteTable table;
    };
    const Case cases[] = {
        {"sectors and walls", map_writer::map_file({{0, 2, 1, 2}, {2, 1, 3, 4}}, {{1, 2}, {3, 4}, {5, 6}}, '\x7E'),
         SpriteTable::whole},
        {"no sectors or walls", map_writer::map_file({}, {}), SpriteTable::whole},
        {"negative counts", map_writer::header() + map_writer::le16(-1) + map_writer::le16(-5), SpriteTable::whole},
        // The walls read as the sprite count's bytes are missing from it.
        {"a map ending inside its walls",
         map_writer::header() + map_writer::le16(0) + map_writer::le16(2) + map_writer::wall_record({1, 2}) +
             std::string(31, '\0'),
         SpriteTable::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing may be appended to the map that ends inside its walls. It announces two walls,
        // 64 bytes, and holds 63, so the next byte added would be read as wall data. The two spare
        // records after the table in the other cases must not raise the count of 3.
        const std::string bytes = c.table == SpriteTable::absent ? c.map : c.map + sprites + sprite_records(2);
        MemoryMapStream stream(bytes);
        auto map = empty_map();
        // The map cut inside its walls loads as well, so the sprite table is read from a stream
        // that is already used up.
        ASSERT_EQ(read_map(stream, *map).status, LoadStatus::loaded);
        auto table = std::make_unique<SpriteTableRecords>();
        const SpriteRead read = read_sprites(stream, *table);
        EXPECT_EQ(read.table, c.table);
        if (c.table == SpriteTable::whole) {
            EXPECT_EQ(read.count, 3);
            EXPECT_EQ(read.records, 3);
            expect_test_sprites(*table, 3);
        }
    }
}

// Googletest builds a new fixture for each test, so no file carries over from one to another.
// Members are destroyed in reverse order, files before dir, and swapping them would let the
// folder's object go first.
class OpenMap : public ::testing::Test {
protected:
    test::TempDir dir;
    MapFiles files;
};

TEST_F(OpenMap, AMissingFileCannotBeOpened) {
    auto map = empty_map();
    // The braces give the typed part and the suffix directly, so resolve_map_name plays no part
    // and the name looked for is "absent.map".
    EXPECT_EQ(files.load({dir.file("absent"), ".map"}, *map).status, LoadStatus::cannot_open);
}

TEST_F(OpenMap, AFolderCannotBeOpened) {
    // On POSIX systems a folder can be opened for reading and fails only when read, so a
    // successful open alone does not prove that there is a file to load.
    std::filesystem::create_directory(dir.path() / "folder.map");
    auto map = empty_map();
    EXPECT_EQ(files.load({dir.file("folder.map"), {}}, *map).status, LoadStatus::cannot_open);
}

TEST_F(OpenMap, LoadMapResolvesTheNameAndWritesNothingOnSuccess) {
    // The file is stored with its suffix and asked for without it, so it loads only if load_map
    // resolves the name first.
    test::write_file(dir.file("level.map"), map_writer::map_file({{0, 1, 2, 3}}, {{4, 5}}));
    auto map = empty_map();
    MemorySink out;
    EXPECT_EQ(load_map(dir.file("level"), files, *map, out).status, LoadStatus::loaded);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(map->sectors[0].hitag(), 3);
}

TEST_F(OpenMap, LoadMapWritesItsMessagesWithoutLineEnd) {
    test::write_file(dir.file("level.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
    // A valid map under the bare name is a decoy: if load_map tried "level" as typed, it would
    // load, and the first case expects a refusal.
    test::write_file(dir.file("level"), map_writer::map_file({}, {}));
    const std::string level = dir.file("level.map");
    // The folder's own path must not hold a '.', or the suffix would not be added.
    ASSERT_EQ(resolved(resolve_map_name(dir.file("level"))), level);
    struct Case {
        std::string typed;
        std::string message;
    };
    // The bad file is reported under its resolved name, suffix included, while a file that cannot
    // be opened is reported without a name. The texts are compared whole, so a line end added to
    // either would fail.
    const Case cases[] = {
        {dir.file("level"), "Bad File: " + level},
        {dir.file("absent"), "Cannot open that file"},
        {dir.file("absent.map"), "Cannot open that file"},
    };
    for (const Case& c : cases) {
        auto map = empty_map();
        MemorySink out;
        EXPECT_NE(load_map(c.typed, files, *map, out).status, LoadStatus::loaded);
        EXPECT_EQ(out.text(), c.message);
    }
}

}  // namespace
}  // namespace tagfind
