// What the user sees, spelt out independently of the tool's own constants, so
// that a typo in the tool's texts fails the tests that compare against these.
// A report line is spelt here and nowhere else in the tests: a change of its
// form is one change here.
#ifndef TAGFIND_USER_TEXTS_H
#define TAGFIND_USER_TEXTS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace tagfind::test {

constexpr std::string_view USAGE_TEXT = "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)";
constexpr std::string_view LOTAG_PROMPT_TEXT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT_TEXT = "\nEnter sector hitag to search for: ";
constexpr std::string_view CANNOT_OPEN_TEXT = "Cannot open that file";
constexpr std::string_view BAD_FILE_TEXT = "Bad File: ";

// The line that lists a sector: its index, its wall count and its first wall's co-ordinates.
inline std::string report_line(int sector, int walls, std::int32_t x, std::int32_t y) {
    return "    SECTOR " + std::to_string(sector) + " contains " + std::to_string(walls) + " walls and has co-ords: " +
           std::to_string(x) + ", " + std::to_string(y) + "\n";
}

// The line of a sector whose first wall lies outside the wall table.
inline std::string report_line_out_of_range(int sector, int walls, int first_wall) {
    return "    SECTOR " + std::to_string(sector) + " contains " + std::to_string(walls) +
           " walls and has no co-ords: first wall " + std::to_string(first_wall) + " is out of range\n";
}

}  // namespace tagfind::test

#endif
