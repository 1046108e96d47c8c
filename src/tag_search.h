// The search dialogue: per search one prompt, one number read from the
// console, one report line per matching sector.
#ifndef TAGFIND_TAG_SEARCH_H
#define TAGFIND_TAG_SEARCH_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "map_file.h"

namespace tagfind {

constexpr std::string_view LOTAG_PROMPT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT = "\nEnter sector hitag to search for: ";

// Reads one decimal number as "%d" does: white space skipped, one sign taken
// even when no digit follows it, then every digit there is; the first
// character that is not a digit stays in the stream. A number beyond the
// 32-bit range saturates at the nearer limit. Returns false, leaving `value`
// as it was, when no digit was found.
bool read_value(CharStream& in, std::int32_t& value);

// Appends the report line of `sector`, found at `index`, whose co-ordinates are
// those of the wall at its first_wall in `walls`.
void append_report_line(std::string& out, int index, const SectorRecord& sector,
                        const std::array<WallRecord, WALL_CAPACITY>& walls);

// Runs the searches that `mode` asks for, the lotag search first: prompt,
// flush, read, then one report line per matching sector in ascending order.
// Until a read has yielded a number no sector is listed.
void search_tags(const MapData& map, SearchMode mode, CharStream& in = standard_input(),
                 TextSink& out = standard_output());

}  // namespace tagfind

#endif
