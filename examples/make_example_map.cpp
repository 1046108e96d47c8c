// Writes the example map: a hall with a door on each side, rooms behind two of
// the doors and a lift, tagged so that each search has something to find.
// Each sector's walls are closed loops, and where two sectors meet each has
// a wall along the other's, which names it. A few walls and sprites carry
// the tags of the sectors they act on: a switch and the door it opens, a
// key and its locked door.
#include <cstdio>
#include <vector>

#include "map_writer.h"

using tagfind::map_writer::SectorFields;
using tagfind::map_writer::SpriteFields;
using tagfind::map_writer::WallFields;

namespace {

constexpr std::int16_t NO_SECTOR = -1;

// A corner of a loop, and what the wall from it to the next corner has:
// the sector on its other side and its tags.
struct Corner {
    std::int32_t x;
    std::int32_t y;
    std::int16_t other_sector = NO_SECTOR;
    std::int16_t lotag = 0;
    std::int16_t hitag = 0;
};

// A closed loop of walls, each from its corner to the next, the last to the
// first; clockwise as the plan shows it (y grows downward) for a sector's
// outline, the other way round for a hole in it.
void add_loop(std::vector<WallFields>& walls, const std::vector<Corner>& corners) {
    const auto first = static_cast<std::int16_t>(walls.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner& c = corners[i];
        const auto next = i + 1 < corners.size() ? static_cast<std::int16_t>(walls.size() + 1) : first;
        walls.push_back({c.x, c.y, next, c.other_sector, c.lotag, c.hitag});
    }
}

// A sector whose walls are the loops given.
void add_sector(std::vector<SectorFields>& sectors, std::vector<WallFields>& walls,
                const std::vector<std::vector<Corner>>& loops, std::int16_t lotag, std::int16_t hitag) {
    const auto first = static_cast<std::int16_t>(walls.size());
    for (const auto& loop : loops) {
        add_loop(walls, loop);
    }
    sectors.push_back({first, static_cast<std::int16_t>(walls.size() - static_cast<std::size_t>(first)), lotag, hitag});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: make_example_map OUTPUT\n", stderr));
        return 2;
    }
    // The sectors, by index.
    constexpr std::int16_t HALL = 0;
    constexpr std::int16_t NORTH_DOOR = 1;
    constexpr std::int16_t EAST_DOOR = 2;
    constexpr std::int16_t SOUTH_DOOR = 3;
    constexpr std::int16_t WEST_DOOR = 4;
    constexpr std::int16_t NORTH_ROOM = 5;
    constexpr std::int16_t SOUTH_ROOM = 6;
    constexpr std::int16_t LIFT = 7;

    std::vector<SectorFields> sectors;
    std::vector<WallFields> walls;
    // The hall, its outline passing each door, with a switch beside the east
    // door (lotag 1, as the doors) and a lock beside the west door (its
    // hitag, 7); and the hole the lift stands in.
    add_sector(sectors, walls,
               {{{-4096, -4096},
                 {-512, -4096, NORTH_DOOR},
                 {512, -4096},
                 {4096, -4096, NO_SECTOR, 1, 0},
                 {4096, -512, EAST_DOOR},
                 {4096, 512},
                 {4096, 4096},
                 {512, 4096, SOUTH_DOOR},
                 {-512, 4096},
                 {-4096, 4096},
                 {-4096, 512, WEST_DOOR},
                 {-4096, -512, NO_SECTOR, 0, 7}},
                {{2048, 2048, LIFT}, {2048, 3072, LIFT}, {3072, 3072, LIFT}, {3072, 2048, LIFT}}},
               0, 0);
    add_sector(sectors, walls, {{{-512, -4352, NORTH_ROOM}, {512, -4352}, {512, -4096, HALL}, {-512, -4096}}}, 1, 5);
    add_sector(sectors, walls, {{{4096, -512}, {4352, -512}, {4352, 512}, {4096, 512, HALL}}}, 1, 0);
    add_sector(sectors, walls, {{{-512, 4096, HALL}, {512, 4096}, {512, 4352, SOUTH_ROOM}, {-512, 4352}}}, 1, 5);
    // Locked.
    add_sector(sectors, walls, {{{-4352, -512}, {-4096, -512, HALL}, {-4096, 512}, {-4352, 512}}}, 2, 7);
    // The rooms narrow to their doors.
    add_sector(sectors, walls, {{{-2048, -8448}, {2048, -8448}, {512, -4352, NORTH_DOOR}, {-512, -4352}}}, 0, 5);
    add_sector(sectors, walls, {{{-512, 4352, SOUTH_DOOR}, {512, 4352}, {2048, 8448}, {-2048, 8448}}}, 0, 6);
    add_sector(sectors, walls, {{{2048, 2048, HALL}, {3072, 2048, HALL}, {3072, 3072, HALL}, {2048, 3072, HALL}}}, 17,
               -1);

    const std::vector<SpriteFields> sprites = {
        // Where the player starts.
        {0, 0, 0, HALL, 0, 0},
        // The switch that opens the north door, which shares its hitag.
        {0, -4608, -8192, NORTH_ROOM, 0, 5},
        // The key to the west door.
        {0, 6400, 0, SOUTH_ROOM, 0, 7},
        // The lift's own, sharing its hitag.
        {2560, 2560, 0, LIFT, 0, -1},
        // Dropped outside every sector.
        {6000, 0, 0, NO_SECTOR, 0, 0},
    };

    const std::string map = tagfind::map_writer::map_file(sectors, walls) + tagfind::map_writer::sprite_table(sprites);
    if (!tagfind::map_writer::write_file(argv[1], map)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
