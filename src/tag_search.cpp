#include "tag_search.h"

#include <algorithm>
#include <array>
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
inline std::size_t white_space_span_of(const unsigned char* bytes, std::size_t count) {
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

std::size_t white_space_span_portable(const unsigned char* bytes, std::size_t count) {
    return white_space_span_of(bytes, count);
}

// The same loop in 32-byte vectors, where the processor has them: half the
// steps of the 16-byte ones that every x86-64 has.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define TAGFIND_WIDE_VECTORS 1
__attribute__((target("avx2"))) std::size_t white_space_span_wide(const unsigned char* bytes, std::size_t count) {
    return white_space_span_of(bytes, count);
}
#endif

std::size_t white_space_span(const unsigned char* bytes, std::size_t count) {
#ifdef TAGFIND_WIDE_VECTORS
    static const bool wide = __builtin_cpu_supports("avx2") != 0;
    if (wide) {
        return white_space_span_wide(bytes, count);
    }
#endif
    return white_space_span_portable(bytes, count);
}

constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// The scan reads a tag's two bytes, the low one first, where the record keeps them.
static_assert(LOTAG_OFFSET + 2 <= SECTOR_RECORD_SIZE && HITAG_OFFSET + 2 <= SECTOR_RECORD_SIZE,
              "a tag lies inside its record");

struct Search {
    std::string_view prompt;
    std::size_t tag_offset;
};

constexpr Search LOTAG_SEARCH{LOTAG_PROMPT, LOTAG_OFFSET};
constexpr Search HITAG_SEARCH{HITAG_PROMPT, HITAG_OFFSET};

void run_search(const Search& search, const MapData& map, std::optional<std::int32_t>& value, CharStream& in,
                TextSink& out) {
    out.write(search.prompt);
    // The whole prompt is on the console before the read waits for the answer.
    out.flush();
    std::int32_t answer = value.value_or(0);
    if (read_value(in, answer)) {
        value = answer;
    }
    if (!value) {
        return;
    }
    Report report(out);
    // A tag has 16 bits: an answer beyond their range matches no sector.
    if (*value >= INT16_MIN && *value <= INT16_MAX) {
        // The scan compares the tag's two bytes as the record holds them, at
        // the search's offset, with the answer's: no decode and no call per
        // sector, so that the loop stays in registers.
        const auto bits = static_cast<unsigned>(*value);
        const auto low = static_cast<unsigned char>(bits & 0xFFU);
        const auto high = static_cast<unsigned char>(bits >> 8U & 0xFFU);
        const std::size_t at = search.tag_offset;
        const SectorRecord* const first = map.sectors.data();
        const SectorRecord* const end = first + std::clamp<int>(map.num_sectors, 0, SECTOR_CAPACITY);
        for (const SectorRecord* sector = first; sector != end; ++sector) {
            if (sector->bytes[at] == low && sector->bytes[at + 1] == high) {
                report.add_line(static_cast<int>(sector - first), *sector, map.walls);
            }
        }
    }
    report.hand_over();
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

static_assert(LINE_START.size() + BEFORE_WALL_COUNT.size() + BEFORE_CO_ORDS.size() + BETWEEN_CO_ORDS.size() + 1 +
                      4 * DECIMAL_WIDTH <=
                  Report::longest_line,
              "a line with co-ords fits");
static_assert(LINE_START.size() + BEFORE_WALL_COUNT.size() + BEFORE_FIRST_WALL.size() + AFTER_FIRST_WALL.size() +
                      3 * DECIMAL_WIDTH <=
                  Report::longest_line,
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

std::array<char, Report::capacity> Report::chars_;

void Report::add_line(int index, const SectorRecord& sector, const std::array<WallRecord, WALL_CAPACITY>& walls) {
    if (capacity - length_ < longest_line) {
        hand_over();
    }
    // Cannot run past the buffer: there is room for the longest line, and the
    // static_asserts above bound every line by it.
    char* at = chars_.data() + length_;
    const int first_wall = sector.first_wall();
    at = put(at, LINE_START);
    at = put(at, index);
    at = put(at, BEFORE_WALL_COUNT);
    at = put(at, sector.wall_count());
    if (first_wall < 0 || first_wall >= WALL_CAPACITY) {
        at = put(at, BEFORE_FIRST_WALL);
        at = put(at, first_wall);
        at = put(at, AFTER_FIRST_WALL);
    } else {
        const WallRecord& wall = walls[static_cast<std::size_t>(first_wall)];
        at = put(at, BEFORE_CO_ORDS);
        at = put(at, wall.x());
        at = put(at, BETWEEN_CO_ORDS);
        at = put(at, wall.y());
        at = put(at, "\n");
    }
    length_ = static_cast<std::size_t>(at - chars_.data());
}

void Report::hand_over() {
    out_.write(std::string_view(chars_.data(), length_));
    length_ = 0;
}

void search_tags(const MapData& map, SearchMode mode, CharStream& in, TextSink& out) {
    std::optional<std::int32_t> value;
    if (mode == SearchMode::lotag_only || mode == SearchMode::both) {
        run_search(LOTAG_SEARCH, map, value, in, out);
    }
    if (mode == SearchMode::hitag_only || mode == SearchMode::both) {
        run_search(HITAG_SEARCH, map, value, in, out);
    }
}

}  // namespace tagfind
