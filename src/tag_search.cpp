#include "tag_search.h"

#include <algorithm>
#include <optional>

namespace tagfind {

namespace {

// The white space that "%d" skips: blank, tab, line feed, vertical tab, form
// feed, carriage return. Written out so that no locale can change it.
constexpr bool is_white_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// How many of the `count` bytes at `bytes`, from the first, are white space.
// Whole blocks first: a test of every byte of a block, with no exit in
// between, is one that compilers turn into vector code, so that a long run of
// white space before an answer costs little per byte.
// The 1 GiB long input: 0.31 s in blocks, 0.79 s byte by byte, against 0.28 s for wc -l.
std::size_t white_space_span(const unsigned char* bytes, std::size_t count) {
    constexpr std::size_t block = 64;
    std::size_t taken = 0;
    for (; count - taken >= block; taken += block) {
        // A byte, not a bool: each of the compilers vectorises this form.
        unsigned char all = 1;
        for (std::size_t i = 0; i < block; ++i) {
            all &= static_cast<unsigned char>(is_white_space(bytes[taken + i]));
        }
        if (all == 0) {
            break;
        }
    }
    while (taken < count && is_white_space(bytes[taken])) {
        ++taken;
    }
    return taken;
}

constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// What the searches of a run have written so far, and who is told where
// each piece of it lies.
struct Written {
    DialogueObserver* observer;
    std::size_t bytes;
};

void run_search(TagField field, const MapData& map, std::optional<std::int32_t>& value, CharStream& in, TextSink& out,
                Written& written, std::optional<SearchOutcome>& outcome) {
    const std::string_view prompt = prompt_of(field);
    out.write(prompt);
    if (written.observer != nullptr) {
        written.observer->prompt_written(field, written.bytes, prompt.size());
    }
    written.bytes += prompt.size();
    // The whole prompt is on the console before the read waits for the answer.
    out.flush();
    SearchOutcome done;
    std::int32_t answer = value.value_or(0);
    done.read_number = read_value(in, answer);
    if (done.read_number) {
        value = answer;
    }
    done.value = value;
    if (value) {
        Report report(out);
        // Two loops, so that the console tool's, with no one to tell, asks
        // nothing per line. Worst case (2,048 lines): 422K instructions, 445K
        // with one loop that asks each time.
        if (written.observer == nullptr) {
            for_each_match(map, field, *value, [&](int sector) {
                report.add_line(report_line(map, sector));
                ++done.lines;
            });
        } else {
            for_each_match(map, field, *value, [&](int sector) {
                const ReportLine line = report_line(map, sector);
                const std::size_t length = report.add_line(line);
                written.observer->line_written(field, line, written.bytes, length);
                written.bytes += length;
                ++done.lines;
            });
        }
        report.write_out();
    }
    outcome = done;
}

// The pieces of the two forms of a report line, each form with its numbers.
constexpr std::string_view LINE_START = "    SECTOR ";
constexpr std::string_view BEFORE_WALL_COUNT = " contains ";
constexpr std::string_view BEFORE_CO_ORDS = " walls and has co-ords: ";
constexpr std::string_view BETWEEN_CO_ORDS = ", ";
constexpr std::string_view BEFORE_FIRST_WALL = " walls and has no co-ords: first wall ";
constexpr std::string_view AFTER_FIRST_WALL = " is out of range\n";

// Each writes at `at` and returns the end of what it wrote.
char* put(char* at, std::string_view piece) {
    return std::copy(piece.begin(), piece.end(), at);
}

char* put(char* at, std::int32_t number) {
    return put_decimal(at, number);
}

// The widest that each number of a line can be: a sector's index, below
// SECTOR_CAPACITY; a 16-bit wall count or first wall, "-32768"; a 32-bit
// co-ordinate, DECIMAL_WIDTH.
constexpr std::size_t INDEX_DIGITS = 4;
constexpr std::size_t SHORT_WIDTH = 6;
static_assert(SECTOR_CAPACITY <= 10000, "a sector's index has at most INDEX_DIGITS digits");

static_assert(LINE_START.size() + INDEX_DIGITS + BEFORE_WALL_COUNT.size() + SHORT_WIDTH + BEFORE_CO_ORDS.size() +
                      DECIMAL_WIDTH + BETWEEN_CO_ORDS.size() + DECIMAL_WIDTH + 1 <=
                  LONGEST_REPORT_LINE,
              "a line with co-ords fits");
static_assert(LINE_START.size() + INDEX_DIGITS + BEFORE_WALL_COUNT.size() + SHORT_WIDTH + BEFORE_FIRST_WALL.size() +
                      SHORT_WIDTH + AFTER_FIRST_WALL.size() <=
                  LONGEST_REPORT_LINE,
              "a line without co-ords fits");

}  // namespace

bool read_value(CharStream& in, std::int32_t& value) {
    in.skip_span(white_space_span);

    const int sign = in.peek();
    const bool negative = sign == '-';
    if (negative || sign == '+') {
        in.advance();
    }

    // The magnitude stops growing at 2^31, one past the largest positive
    // value, so it never overflows and still tells the two limits apart.
    constexpr std::uint32_t saturated = 0x80000000U;
    std::uint32_t magnitude = 0;
    bool any_digit = false;
    for (int c = in.peek(); is_digit(c); c = in.peek()) {
        in.advance();
        any_digit = true;
        const auto digit = static_cast<std::uint32_t>(c - '0');
        magnitude = magnitude > (saturated - digit) / 10 ? saturated : magnitude * 10 + digit;
    }
    if (!any_digit) {
        return false;
    }
    if (negative) {
        value = magnitude == saturated ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
    } else {
        value = magnitude == saturated ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    }
    return true;
}

char* format_report_line(char* at, const ReportLine& line) {
    at = put(at, LINE_START);
    at = put(at, line.sector);
    at = put(at, BEFORE_WALL_COUNT);
    at = put(at, line.wall_count);
    if (!line.has_co_ords) {
        at = put(at, BEFORE_FIRST_WALL);
        at = put(at, line.first_wall);
        return put(at, AFTER_FIRST_WALL);
    }
    at = put(at, BEFORE_CO_ORDS);
    at = put(at, line.x);
    at = put(at, BETWEEN_CO_ORDS);
    at = put(at, line.y);
    return put(at, "\n");
}

std::size_t Report::add_line(const ReportLine& line) {
    if (CAPACITY - length_ < LONGEST_REPORT_LINE) {
        write_out();
    }
    // Cannot run past the buffer: there is room for the longest line, and the
    // static_asserts above bound every line by it.
    char* const start = chars_.data() + length_;
    char* const end = format_report_line(start, line);
    length_ = static_cast<std::size_t>(end - chars_.data());
    return static_cast<std::size_t>(end - start);
}

void Report::write_out() {
    out_.write(std::string_view(chars_.data(), length_));
    length_ = 0;
}

SearchOutcomes search_tags(const MapData& map, SearchMode mode, CharStream& in, TextSink& out,
                           DialogueObserver* observer) {
    SearchOutcomes outcomes;
    std::optional<std::int32_t> value;
    Written written{observer, 0};
    if (mode == SearchMode::lotag_only || mode == SearchMode::both) {
        run_search(TagField::lotag, map, value, in, out, written, outcomes.lotag);
    }
    if (mode == SearchMode::hitag_only || mode == SearchMode::both) {
        run_search(TagField::hitag, map, value, in, out, written, outcomes.hitag);
    }
    return outcomes;
}

}  // namespace tagfind
