// The search dialogue: per search one prompt, one number read from the
// console, one report line per matching sector.
#ifndef TAGFIND_TAG_SEARCH_H
#define TAGFIND_TAG_SEARCH_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console.h"
#include "map_file.h"

namespace tagfind {

// Which searches a run performs, as the command line settles it.
enum class SearchMode : std::uint8_t { lotag_only = 0, hitag_only = 1, both = 2 };

// The two tags a sector carries, each searched by one search.
enum class TagField : std::uint8_t { lotag, hitag };

// The enumerators' names, for a front end that names them rather than
// numbering them. No default, and -Wswitch an error here in every build, so
// that an enumerator left without a name fails to compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::string_view name_of(SearchMode mode) {
    switch (mode) {
        case SearchMode::lotag_only:
            return "lotag_only";
        case SearchMode::hitag_only:
            return "hitag_only";
        case SearchMode::both:
            return "both";
    }
    return {};
}

constexpr std::string_view name_of(TagField field) {
    switch (field) {
        case TagField::lotag:
            return "lotag";
        case TagField::hitag:
            return "hitag";
    }
    return {};
}
#pragma GCC diagnostic pop

constexpr std::string_view LOTAG_PROMPT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT = "\nEnter sector hitag to search for: ";

constexpr std::string_view prompt_of(TagField field) {
    return field == TagField::lotag ? LOTAG_PROMPT : HITAG_PROMPT;
}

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
// Worst case (2,048 lines): 424K instructions, 687K a digit a step, over bench/run's 540K; 1.16 ms against 1.19 ms.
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

// What a report line says of a matching sector: its index, its wall count,
// and the co-ordinates of the wall at its first_wall, where that names an
// entry of the wall table.
struct ReportLine {
    int sector = 0;
    std::int16_t wall_count = 0;
    std::int16_t first_wall = 0;
    bool has_co_ords = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

inline ReportLine report_line(const MapData& map, int sector) {
    const SectorRecord& record = map.sectors[static_cast<std::size_t>(sector)];
    ReportLine line;
    line.sector = sector;
    line.wall_count = record.wall_count();
    line.first_wall = record.first_wall();
    line.has_co_ords = line.first_wall >= 0 && line.first_wall < WALL_CAPACITY;
    if (line.has_co_ords) {
        const WallRecord& wall = map.walls[static_cast<std::size_t>(line.first_wall)];
        line.x = wall.x();
        line.y = wall.y();
    }
    return line;
}

// Calls visit(index) for every sector whose `field` equals `value`, in
// ascending index order: the sectors that a search lists. A value beyond the
// 16 bits of a tag matches none.
template <typename Visit>
void for_each_match(const MapData& map, TagField field, std::int32_t value, Visit&& visit) {
    if (value < INT16_MIN || value > INT16_MAX) {
        return;
    }
    const int count = map.listed_sectors();
    for (int i = 0; i < count; ++i) {
        const SectorRecord& sector = map.sectors[static_cast<std::size_t>(i)];
        const std::int16_t tag = field == TagField::lotag ? sector.lotag() : sector.hitag();
        if (tag == value) {
            visit(i);
        }
    }
}

// The longest report line, with numbers of the greatest width; a
// static_assert beside the formatting checks that every form fits.
constexpr std::size_t LONGEST_REPORT_LINE = 128;

// Writes `line` as the report prints it, line end included, at `at` (room for
// LONGEST_REPORT_LINE characters), and returns the end of what it wrote.
char* format_report_line(char* at, const ReportLine& line);

// Told where each piece of the dialogue lies in the bytes written, as they
// are written, so that a front end showing those bytes can point at a line
// without finding it in the text again. Offsets count from the first byte
// that search_tags writes; lengths include a line's end.
class DialogueObserver {
public:
    DialogueObserver() = default;
    DialogueObserver(const DialogueObserver&) = delete;
    DialogueObserver& operator=(const DialogueObserver&) = delete;
    virtual ~DialogueObserver() = default;
    virtual void prompt_written(TagField field, std::size_t offset, std::size_t length) = 0;
    virtual void line_written(TagField field, const ReportLine& line, std::size_t offset, std::size_t length) = 0;
};

// The report of one search: its lines formatted in place in a fixed buffer
// that goes to the sink whenever the next line might not fit, so that a long
// report leaves in a few large writes with no allocation.
class Report {
public:
    explicit Report(TextSink& out) : out_(out) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Returns the length of the line, line end included.
    std::size_t add_line(const ReportLine& line);
    // Writes the lines still held to the sink.
    void write_out();

    static constexpr std::size_t CAPACITY = std::size_t{16} * 1024;

private:
    TextSink& out_;
    // Not cleared: only what add_line has written is ever read.
    std::array<char, CAPACITY> chars_;
    std::size_t length_ = 0;
};

// What one search did, for a front end that says more than the console does.
struct SearchOutcome {
    // Whether this search's own read yielded a number.
    bool read_number = false;
    // The value compared: this search's number, or the last one read before
    // it; none while no read of the run has yielded one, and nothing is searched.
    std::optional<std::int32_t> value;
    int lines = 0;
};

// The searches of a run, each where its search ran.
struct SearchOutcomes {
    std::optional<SearchOutcome> lotag;
    std::optional<SearchOutcome> hitag;
};

// Runs the searches that `mode` asks for, the lotag search first: prompt,
// flush, read, then one report line per matching sector in ascending order.
// Until a read has yielded a number no sector is listed. The last report may
// still be held in `out`: the run flushes it at its end. `observer`, where
// given, is told of each prompt and line as it goes to `out`.
SearchOutcomes search_tags(const MapData& map, SearchMode mode, CharStream& in, TextSink& out,
                           DialogueObserver* observer = nullptr);

}  // namespace tagfind

#endif
