// Writes the example map: a hall with a door on each side, rooms behind two of
// the doors and a lift, tagged so that each search has something to find.
#include <cstdio>
#include <vector>

#include "map_writer.h"

using tagfind::map_writer::SectorFields;
using tagfind::map_writer::WallFields;

namespace {

// A rectangle's four corners as walls, and the sector that they enclose.
void add_room(std::vector<SectorFields>& sectors, std::vector<WallFields>& walls, std::int32_t x, std::int32_t y,
              std::int32_t width, std::int32_t height, std::int16_t lotag, std::int16_t hitag) {
    const auto first = static_cast<std::int16_t>(walls.size());
    walls.push_back({x, y});
    walls.push_back({x + width, y});
    walls.push_back({x + width, y + height});
    walls.push_back({x, y + height});
    sectors.push_back({first, 4, lotag, hitag});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: make_example_map OUTPUT\n", stderr));
        return 2;
    }
    std::vector<SectorFields> sectors;
    std::vector<WallFields> walls;
    add_room(sectors, walls, -4096, -4096, 8192, 8192, 0, 0);  // the hall
    add_room(sectors, walls, -512, -4352, 1024, 256, 1, 5);    // north door
    add_room(sectors, walls, 4096, -512, 256, 1024, 1, 0);     // east door
    add_room(sectors, walls, -512, 4096, 1024, 256, 1, 5);     // south door
    add_room(sectors, walls, -4352, -512, 256, 1024, 2, 7);    // west door, locked
    add_room(sectors, walls, -2048, -8448, 4096, 4096, 0, 5);  // north room
    add_room(sectors, walls, -2048, 4352, 4096, 4096, 0, 6);   // south room
    add_room(sectors, walls, 2048, 2048, 1024, 1024, 17, -1);  // lift in the hall

    if (!tagfind::map_writer::write_file(argv[1], tagfind::map_writer::map_file(sectors, walls))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
