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

std::unique_ptr<MapData> empty_map() {
    return std::make_unique<MapData>();
}

bool all_zero(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(Decoding, FieldsAreLittleEndianTwosComplement) {
    struct Case {
        std::array<unsigned char, 4> bytes;
        std::int16_t as16;
        std::int32_t as32;
    };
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
    const std::string sector = map_writer::sector_record({-2, 300, -7, 0x1234}, '\x5A');
    SectorRecord s;
    std::copy(sector.begin(), sector.end(), s.bytes.begin());
    EXPECT_EQ(s.first_wall(), -2);
    EXPECT_EQ(s.wall_count(), 300);
    EXPECT_EQ(s.lotag(), -7);
    EXPECT_EQ(s.hitag(), 0x1234);

    const std::string wall = map_writer::wall_record({2048, -1024}, '\x5A');
    WallRecord w;
    std::copy(wall.begin(), wall.end(), w.bytes.begin());
    EXPECT_EQ(w.x(), 2048);
    EXPECT_EQ(w.y(), -1024);
}

std::string resolved(const MapName& name) {
    return std::string(name.typed) + std::string(name.suffix);
}

LoadStatus status_of(const std::string& bytes, MapData& map) {
    return read_map_bytes(bytes, map).status;
}

TEST(ResolveMapName, AddsTheSuffixOnlyWhereTheNameHasNoDot) {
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
        EXPECT_EQ(resolve_map_name(typed).typed.data(), typed.data()) << "the typed name is not copied";
    }
}

TEST(ReadMap, LoadsRecordsWholeAndTheirFields) {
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
    EXPECT_TRUE(all_zero(map->sectors[2].bytes.data(), 40));
    EXPECT_TRUE(all_zero(map->walls[5].bytes.data(), 32));
}

TEST(ReadMap, KeepsLineEndAndEndOfFileBytesAsStored) {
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
    const std::string rest = map_writer::le16(0) + map_writer::le16(0);
    EXPECT_EQ(status_of(map_writer::header(7) + rest, *map), LoadStatus::loaded);
    // Each refused with the version it holds, whichever of its bytes differ from 7's.
    for (const std::int32_t version : {6, 0x07000000, 7 + 0x100, 0x00010007, -7, 0}) {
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
        auto fresh = empty_map();
        const LoadResult result = read_map_bytes(r.bytes, *fresh);
        EXPECT_EQ(result.status, LoadStatus::over_capacity);
        EXPECT_EQ(result.field, r.field);
        EXPECT_EQ(result.found, r.count);
    }
}

TEST(ReadMap, BytesAfterTheWallsChangeNothing) {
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
    const std::size_t walls_start = 22 + 40 * sectors.size() + 2;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string bytes = full.substr(0, length);
        auto map = empty_map();
        const LoadResult result = read_map_bytes(bytes, *map);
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
            const std::size_t start = walls_start + 32 * k;
            const std::string expected =
                length > start ? full.substr(start, std::min<std::size_t>(32, length - start)) : "";
            const auto& held = map->walls[k].bytes;
            EXPECT_EQ(std::string(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
            EXPECT_TRUE(all_zero(held.data() + expected.size(), 32 - expected.size()));
        }
    }
}

TEST(ReadMap, AFileEndingInsideTheSectorsIsRefusedForItsMissingWallCount) {
    const std::string bytes = map_writer::header() + map_writer::le16(3) + map_writer::sector_record({1, 2, 3, 4});
    auto map = empty_map();
    const LoadResult result = read_map_bytes(bytes, *map);
    EXPECT_EQ(result.status, LoadStatus::too_short);
    EXPECT_EQ(result.field, MapField::wall_count);
}

class OpenMap : public ::testing::Test {
protected:
    test::TempDir dir;
    MapFiles files;
};

TEST_F(OpenMap, AMissingFileCannotBeOpened) {
    auto map = empty_map();
    EXPECT_EQ(files.load({dir.file("absent"), ".map"}, *map).status, LoadStatus::cannot_open);
}

TEST_F(OpenMap, AFolderCannotBeOpened) {
    std::filesystem::create_directory(dir.path() / "folder.map");
    auto map = empty_map();
    EXPECT_EQ(files.load({dir.file("folder.map"), {}}, *map).status, LoadStatus::cannot_open);
}

TEST_F(OpenMap, LoadMapResolvesTheNameAndWritesNothingOnSuccess) {
    test::write_file(dir.file("level.map"), map_writer::map_file({{0, 1, 2, 3}}, {{4, 5}}));
    auto map = empty_map();
    MemorySink out;
    EXPECT_EQ(load_map(dir.file("level"), files, *map, out).status, LoadStatus::loaded);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(map->sectors[0].hitag(), 3);
}

TEST_F(OpenMap, LoadMapWritesItsMessagesWithoutLineEnd) {
    test::write_file(dir.file("level.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
    test::write_file(dir.file("level"), map_writer::map_file({}, {}));
    const std::string level = dir.file("level.map");
    // The folder's own path must not hold a '.', or the suffix would not be added.
    ASSERT_EQ(resolved(resolve_map_name(dir.file("level"))), level);
    struct Case {
        std::string typed;
        std::string message;
    };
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
