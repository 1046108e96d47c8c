#include "map_file.h"

#include <cstring>
#include <type_traits>

namespace tagfind {

namespace {

constexpr std::string_view DEFAULT_SUFFIX = ".map";
constexpr std::string_view CANNOT_OPEN_MESSAGE = "Cannot open that file";
constexpr std::string_view BAD_FILE_MESSAGE = "Bad File: ";

// Reads a whole field; a field the file does not supply in full has no value.
template <std::size_t N>
bool read_field(MapStream& file, std::array<unsigned char, N>& field) {
    return file.read(field.data(), N) == N;
}

// Reads a table's count and then that many records, in one read, into the
// front of `table`. A count that the file does not supply in full, or one
// above the table's capacity, is a bad file and leaves `count` as it was.
// Records the file does not supply are left as they were, zero, a partly
// supplied one included.
template <typename Record, std::size_t Capacity>
LoadResult read_table(MapStream& file, MapField field, std::array<Record, Capacity>& table, std::int16_t& count) {
    // A record holds its file bytes and nothing else, so the table's storage
    // is laid out as the file's records are and takes them as they come.
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(table) == Capacity * sizeof(Record{}.bytes));
    std::array<unsigned char, COUNT_SIZE> count_field{};
    if (!read_field(file, count_field)) {
        return {LoadStatus::too_short, field, 0};
    }
    const std::int16_t records = le16_at<0>(count_field);
    if (records > static_cast<long>(Capacity)) {
        return {LoadStatus::over_capacity, field, records};
    }
    count = records;
    if (records > 0) {
        // Short reads are not an error: the missing part stays zero.
        static_cast<void>(file.read(reinterpret_cast<unsigned char*>(table.data()),
                                    static_cast<std::size_t>(records) * sizeof(Record)));
    }
    return {};
}

}  // namespace

std::size_t MemoryMapStream::read(unsigned char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, rest_.size());
    if (count > 0) {
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
    }
    return count;
}

LoadResult read_map(MapStream& file, MapData& map) {
    std::array<unsigned char, VERSION_SIZE> version{};
    if (!read_field(file, version)) {
        return {LoadStatus::too_short, MapField::version, 0};
    }
    if (le32_at<0>(version) != MAP_VERSION) {
        return {LoadStatus::bad_version, MapField::version, le32_at<0>(version)};
    }
    file.skip(SKIPPED_HEADER_SIZE);
    const LoadResult sectors = read_table(file, MapField::sector_count, map.sectors, map.num_sectors);
    if (sectors.status != LoadStatus::loaded) {
        return sectors;
    }
    return read_table(file, MapField::wall_count, map.walls, map.num_walls);
}

SpriteRead read_sprites(MapStream& file, SpriteTableRecords& sprites) {
    static_assert(std::is_trivially_copyable_v<SpriteRecord> &&
                  sizeof(sprites) == SPRITE_CAPACITY * sizeof(SpriteRecord{}.bytes));
    std::array<unsigned char, COUNT_SIZE> count_field{};
    if (!read_field(file, count_field)) {
        return {};
    }
    const std::int16_t count = le16_at<0>(count_field);
    if (count <= 0) {
        return {SpriteTable::empty, count, 0};
    }
    const int asked = std::min<int>(count, SPRITE_CAPACITY);
    const std::size_t got = file.read(reinterpret_cast<unsigned char*>(sprites.data()),
                                      static_cast<std::size_t>(asked) * sizeof(SpriteRecord));
    // No more than were asked for, whatever the stream claims to have delivered.
    const auto records = static_cast<int>(std::min(got / sizeof(SpriteRecord), static_cast<std::size_t>(asked)));
    if (records < asked) {
        return {SpriteTable::cut, count, records};
    }
    return {count > SPRITE_CAPACITY ? SpriteTable::over_capacity : SpriteTable::whole, count, records};
}

MapName resolve_map_name(std::string_view typed_name) {
    const bool has_dot = typed_name.find('.') != std::string_view::npos;
    return {typed_name, has_dot ? std::string_view() : DEFAULT_SUFFIX};
}

LoadResult load_map(std::string_view typed_name, MapSource& maps, MapData& map, TextSink& out) {
    const MapName name = maps.resolve(typed_name);
    const LoadResult result = maps.load(name, map);
    if (result.status == LoadStatus::cannot_open) {
        out.write(CANNOT_OPEN_MESSAGE);
    } else if (is_bad_file(result.status)) {
        // "Bad File: %s" with the resolved name, written in its pieces.
        out.write(BAD_FILE_MESSAGE);
        out.write(name.typed);
        out.write(name.suffix);
    }
    return result;
}

}  // namespace tagfind
