#include "tag_search.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace tagfind {

namespace {

// The white space that "%d" skips: blank, tab, line feed, vertical tab, form
// feed, carriage return. Written out so that no locale can change it.
constexpr bool is_white_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// Appends signed decimal, as "%d" writes it.
void append_number(std::string& out, std::int32_t value) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

struct Search {
    std::string_view prompt;
    std::int16_t (SectorRecord::*tag)() const;
};

constexpr Search LOTAG_SEARCH{LOTAG_PROMPT, &SectorRecord::lotag};
constexpr Search HITAG_SEARCH{HITAG_PROMPT, &SectorRecord::hitag};

void run_search(const Search& search, const MapData& map, std::optional<std::int32_t>& value, CharStream& in,
                TextSink& out) {
    out.write(search.prompt);
    out.flush();
    std::int32_t answer = value.value_or(0);
    if (read_value(in, answer)) {
        value = answer;
    }
    if (!value) {
        return;
    }
    std::string report;
    const int count = std::clamp<int>(map.num_sectors, 0, SECTOR_CAPACITY);
    for (int i = 0; i < count; ++i) {
        if ((map.sectors[static_cast<std::size_t>(i)].*search.tag)() == *value) {
            append_report_line(report, i, map.sectors[static_cast<std::size_t>(i)], map.walls);
        }
    }
    out.write(report);
}

}  // namespace

bool read_value(CharStream& in, std::int32_t& value) {
    in.skip_while(is_white_space);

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

void append_report_line(std::string& out, int index, const SectorRecord& sector,
                        const std::array<WallRecord, WALL_CAPACITY>& walls) {
    const int first_wall = sector.first_wall();
    out += "    SECTOR ";
    append_number(out, index);
    out += " contains ";
    append_number(out, sector.wall_count());
    if (first_wall < 0 || first_wall >= WALL_CAPACITY) {
        out += " walls and has no co-ords: first wall ";
        append_number(out, first_wall);
        out += " is out of range\n";
        return;
    }
    const WallRecord& wall = walls[static_cast<std::size_t>(first_wall)];
    out += " walls and has co-ords: ";
    append_number(out, wall.x());
    out += ", ";
    append_number(out, wall.y());
    out += '\n';
}

void search_tags(const MapData& map, SearchMode mode, CharStream& in, TextSink& out) {
    std::optional<std::int32_t> value;
    if (mode == SearchMode::lotag_only || mode == SearchMode::both) {
        run_search(LOTAG_SEARCH, map, value, in, out);
    }
    if (mode == SearchMode::hitag_only || mode == SearchMode::both) {
        run_search(HITAG_SEARCH, map, value, in, out);
    }
    out.flush();
}

}  // namespace tagfind
