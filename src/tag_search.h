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

// The widest number put_decimal writes: "-2147483648".
constexpr std::size_t DECIMAL_WIDTH = 11;

namespace detail {

// "00", "01" up to "99": the two digits of every number below 100, so that a
// number is written two digits a step.
inline constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr int decimal_digits(std::uint32_t magnitude) {
    if (magnitude < 100000U) {
        if (magnitude < 100U) {
            return magnitude < 10U ? 1 : 2;
        }
        if (magnitude < 1000U) {
            return 3;
        }
        return magnitude < 10000U ? 4 : 5;
    }
    if (magnitude < 10000000U) {
        return magnitude < 1000000U ? 6 : 7;
    }
    if (magnitude < 1000000000U) {
        return magnitude < 100000000U ? 8 : 9;
    }
    return 10;
}

}  // namespace detail

// Writes `number` in signed decimal as "%d" does, at most DECIMAL_WIDTH
// characters at `at`, and returns the end of what it wrote. Inline, since
// a report line is mostly its numbers: a call out of line for each would
// cost as much as the digits.
inline char* put_decimal(char* at, std::int32_t number) {
    // Unsigned, since the magnitude of INT32_MIN has no signed form.
    auto magnitude = static_cast<std::uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0U - magnitude;
    }
    // The digits go in from the end; a pair's index is below 200.
    char* const end = at + detail::decimal_digits(magnitude);
    char* next = end;
    while (magnitude >= 100U) {
        const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100U);
        magnitude /= 100U;
        next -= 2;
        next[0] = detail::DIGIT_PAIRS[pair];
        next[1] = detail::DIGIT_PAIRS[pair + 1];
    }
    if (magnitude >= 10U) {
        const std::size_t pair = 2 * static_cast<std::size_t>(magnitude);
        next[-2] = detail::DIGIT_PAIRS[pair];
        next[-1] = detail::DIGIT_PAIRS[pair + 1];
    } else {
        next[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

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
