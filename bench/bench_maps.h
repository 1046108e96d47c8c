// The full maps that the benchmarks measure: 1024 sectors and 8192 walls, so
// that loading costs what it can cost at most.
#ifndef TAGFIND_BENCH_MAPS_H
#define TAGFIND_BENCH_MAPS_H

#include <string>
#include <vector>

#include "map_writer.h"

namespace tagfind::bench {

// The tag value that the benchmarks search for.
constexpr std::int16_t SEARCHED_TAG = 5;

enum class Matches {
    every_sector,  // lotag and hitag 5 everywhere: every search lists all 1024 sectors
    three_lotags,  // three sectors with lotag 5, none with hitag 5
};

inline std::string full_map(Matches matches) {
    constexpr int walls_per_sector = WALL_CAPACITY / SECTOR_CAPACITY;
    std::vector<map_writer::WallFields> walls;
    walls.reserve(WALL_CAPACITY);
    for (int i = 0; i < WALL_CAPACITY; ++i) {
        // Co-ordinates of several digits and both signs, so that a report
        // line costs what it does on a real map.
        walls.push_back({i * 37 - 131072, 65536 - i * 53});
    }
    const bool everywhere = matches == Matches::every_sector;
    std::vector<map_writer::SectorFields> sectors;
    for (int i = 0; i < SECTOR_CAPACITY; ++i) {
        // Tags that do not match are spread over many values.
        const auto other = static_cast<std::int16_t>(1000 + i);
        const bool lotag_matches = everywhere || i == 100 || i == 500 || i == 900;
        sectors.push_back({static_cast<std::int16_t>(i * walls_per_sector), walls_per_sector,
                           lotag_matches ? SEARCHED_TAG : other, everywhere ? SEARCHED_TAG : other});
    }
    return map_writer::map_file(sectors, walls);
}

}  // namespace tagfind::bench

#endif
