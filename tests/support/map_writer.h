// Builds map file images byte by byte, for the tests, the example map and
// the fuzzing seeds. Only the tool's readers live in the tool itself.
#ifndef TAGFIND_MAP_WRITER_H
#define TAGFIND_MAP_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "map_file.h"

namespace tagfind::map_writer {

struct SectorFields {
    std::int16_t first_wall = 0;
    std::int16_t wall_count = 0;
    std::int16_t lotag = 0;
    std::int16_t hitag = 0;
};

struct WallFields {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t next_wall = 0;
    std::int16_t other_sector = 0;
    std::int16_t lotag = 0;
    std::int16_t hitag = 0;
};

struct SpriteFields {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int16_t sector = 0;
    std::int16_t lotag = 0;
    std::int16_t hitag = 0;
};

inline void put_le16(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    out += static_cast<char>(u & 0xFFU);
    out += static_cast<char>((u >> 8U) & 0xFFU);
}

inline void put_le32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((u >> shift) & 0xFFU);
    }
}

inline std::string le16(std::int32_t value) {
    std::string out;
    put_le16(out, value);
    return out;
}

// The version and the 16 bytes after it, which the tool skips; `filler` fills those.
inline std::string header(std::int32_t version = MAP_VERSION, char filler = '\0') {
    std::string out;
    put_le32(out, version);
    out.append(SKIPPED_HEADER_SIZE, filler);
    return out;
}

// One record; `filler` fills the bytes that the tool does not interpret.
inline std::string sector_record(const SectorFields& sector, char filler = '\0') {
    std::string out;
    put_le16(out, sector.first_wall);
    put_le16(out, sector.wall_count);
    out.append(30, filler);
    put_le16(out, sector.lotag);
    put_le16(out, sector.hitag);
    out.append(2, filler);
    return out;
}

inline std::string wall_record(const WallFields& wall, char filler = '\0') {
    std::string out;
    put_le32(out, wall.x);
    put_le32(out, wall.y);
    put_le16(out, wall.next_wall);
    out.append(2, filler);
    put_le16(out, wall.other_sector);
    out.append(12, filler);
    put_le16(out, wall.lotag);
    put_le16(out, wall.hitag);
    out.append(2, filler);
    return out;
}

inline std::string sprite_record(const SpriteFields& sprite, char filler = '\0') {
    std::string out;
    put_le32(out, sprite.x);
    put_le32(out, sprite.y);
    put_le32(out, sprite.z);
    out.append(12, filler);
    put_le16(out, sprite.sector);
    out.append(12, filler);
    put_le16(out, sprite.lotag);
    put_le16(out, sprite.hitag);
    out.append(2, filler);
    return out;
}

// The sprite table that follows the wall records: its count, the size of
// the list, and the records.
inline std::string sprite_table(const std::vector<SpriteFields>& sprites, char filler = '\0') {
    std::string out;
    put_le16(out, static_cast<std::int32_t>(sprites.size()));
    for (const SpriteFields& sprite : sprites) {
        out += sprite_record(sprite, filler);
    }
    return out;
}

// A whole, well-formed map file whose counts are the sizes of the lists.
inline std::string map_file(const std::vector<SectorFields>& sectors, const std::vector<WallFields>& walls,
                            char filler = '\0') {
    std::string out = header(MAP_VERSION, filler);
    put_le16(out, static_cast<std::int32_t>(sectors.size()));
    for (const SectorFields& sector : sectors) {
        out += sector_record(sector, filler);
    }
    put_le16(out, static_cast<std::int32_t>(walls.size()));
    for (const WallFields& wall : walls) {
        out += wall_record(wall, filler);
    }
    return out;
}

// Writes `bytes` as the whole of the file `path`; false when that fails.
inline bool write_file(const std::string& path, std::string_view bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace tagfind::map_writer

#endif
