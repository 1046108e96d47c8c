// What the user sees, spelt out independently of the tool's own constants, so
// that a typo in the tool's texts fails the tests that compare against these.
// A report line is spelt here and nowhere else in the tests: a change of its
// form is one change here.
#ifndef TAGFIND_USER_TEXTS_H
#define TAGFIND_USER_TEXTS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "map_writer.h"

namespace tagfind::test {

constexpr std::string_view USAGE_TEXT = "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)";
constexpr std::string_view LOTAG_PROMPT_TEXT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT_TEXT = "\nEnter sector hitag to search for: ";
constexpr std::string_view CANNOT_OPEN_TEXT = "Cannot open that file";
constexpr std::string_view BAD_FILE_TEXT = "Bad File: ";

// The line that lists the sector written as `sector` at `index` of a map
// whose walls were written as `walls`: its index, its wall count and its
// first wall's co-ordinates, zeros for a wall of the table that the file did
// not fill, or no co-ordinates for a first wall outside the table.
inline std::string report_line(int index, const map_writer::SectorFields& sector,
                               const std::vector<map_writer::WallFields>& walls) {
    std::string line =
        "    SECTOR " + std::to_string(index) + " contains " + std::to_string(sector.wall_count) + " walls and has ";
    const int first = sector.first_wall;
    if (first < 0 || first >= WALL_CAPACITY) {
        return line + "no co-ords: first wall " + std::to_string(first) + " is out of range\n";
    }
    const map_writer::WallFields wall = static_cast<std::size_t>(first) < walls.size()
                                            ? walls[static_cast<std::size_t>(first)]
                                            : map_writer::WallFields{};
    return line + "co-ords: " + std::to_string(wall.x) + ", " + std::to_string(wall.y) + "\n";
}

}  // namespace tagfind::test

#endif
