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

// Which searches a run performs, as the command line settles it.
enum class SearchMode : std::uint8_t { lotag_only = 0, hitag_only = 1, both = 2 };

constexpr std::string_view LOTAG_PROMPT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT = "\nEnter sector hitag to search for: ";

// Reads one decimal number as "%d" does: white space skipped, one sign taken
// even when no digit follows it, then every digit there is; the first
// character that is not a digit stays in the stream. A number beyond the
// 32-bit range saturates at the nearer limit. Returns false, leaving `value`
// as it was, when no digit was found.
bool read_value(CharStream& in, std::int32_t& value);

// The report of one search: a line per matching sector, formatted in place
// in a fixed buffer that goes to the sink whenever the next line might not
// fit, so that a long report leaves in a few large writes with no allocation.
class Report {
public:
    explicit Report(TextSink& out) : out_(out) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The line of `sector`, found at `index`, with the co-ordinates of the
    // wall at its first_wall in `walls`.
    void add_line(int index, const SectorRecord& sector, const std::array<WallRecord, WALL_CAPACITY>& walls);

    // Writes the lines still held to the sink.
    void hand_over();

    // Room enough for either form of line with numbers of the greatest width;
    // static_asserts beside the formatting check it.
    static constexpr std::size_t longest_line = 128;
    static constexpr std::size_t capacity = std::size_t{16} * 1024;

private:
    TextSink& out_;
    // In static storage, shared by the reports, which come one at a time: a
    // run needs neither stack nor heap for it. Only what add_line has written
    // is ever read, so a report finds nothing of an earlier one.
    static std::array<char, capacity> chars_;
    std::size_t length_ = 0;
};

// Runs the searches that `mode` asks for, the lotag search first: prompt,
// flush, read, then one report line per matching sector in ascending order.
// Until a read has yielded a number no sector is listed. The last report may
// still be held in `out`: the run flushes it at its end.
void search_tags(const MapData& map, SearchMode mode, CharStream& in, TextSink& out);

}  // namespace tagfind

#endif
