// Fuzz target: one whole run of the tool, in-process, through the run() that
// main calls: the command line, the map file opened by its name and loaded,
// the searches reading standard input from memory, the output into memory.
// Whatever the bytes, the run must end as a user may rely on, which is checked
// here against a decoding of the map image written independently of the tool's.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "fuzz_target.h"
#include "map_writer.h"
#include "run_input.h"
#include "temp_dir.h"
#include "user_texts.h"

namespace tagfind::fuzz {
namespace {

using test::HITAG_PROMPT_TEXT;
using test::LOTAG_PROMPT_TEXT;
using test::USAGE_TEXT;
constexpr std::size_t LOTAG_OFFSET = 34;
constexpr std::size_t HITAG_OFFSET = 36;

// A private folder holding the map file that each run writes and then opens,
// and a folder named like a map.
class Workspace {
public:
    Workspace() { std::filesystem::create_directories(temp_.path() / "folder.map"); }

    void write_map(std::string_view bytes) const {
        check(map_writer::write_file(map_file(), bytes), "the map file can be written");
    }

    std::string map_file() const { return (temp_.path() / "level.map").string(); }

    std::string typed_name(MapName name) const {
        switch (name) {
            case MapName::without_suffix:
                return (temp_.path() / "level").string();
            case MapName::with_suffix:
                return map_file();
            case MapName::folder:
                return (temp_.path() / "folder.map").string();
            case MapName::absent:
                break;
        }
        return (temp_.path() / "absent.map").string();
    }

private:
    test::TempDir temp_{"tagfind-fuzz"};
};

// Standard input, which at every read checks that all output is already out:
// the tool must flush before it waits on the console.
class WatchedInput final : public ByteSource {
public:
    WatchedInput(std::string_view bytes, std::size_t chunk, const MemorySink& out) : bytes_(bytes, chunk), out_(out) {}

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override {
        check(out_.flushed().size() == out_.text().size(), "output is flushed before input is waited on", out_.text());
        was_read_ = true;
        return bytes_.read_some(buffer, capacity);
    }

    bool was_read() const { return was_read_; }

private:
    MemorySource bytes_;
    const MemorySink& out_;
    bool was_read_ = false;
};

// The map image read as the file format lays it out. Bytes past the image's
// end read as zeros, as the tool's tables hold zeros where the file ended.
class MapImage {
public:
    explicit MapImage(std::string_view bytes) : bytes_(bytes) {}

    // Little-endian two's complement of `width` bytes at `offset`.
    std::int64_t field(std::size_t offset, std::size_t width) const {
        std::int64_t value = 0;
        for (std::size_t i = width; i-- > 0;) {
            const std::size_t at = offset + i;
            value = value * 256 + (at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0);
        }
        const std::int64_t half = std::int64_t{1} << (8 * width - 1);
        return value >= half ? value - 2 * half : value;
    }

    // Whether the tool must take the file, as its README sets out.
    bool loads() const {
        if (bytes_.size() < 22 || field(0, 4) != 7 || sector_count() > 1024) {
            return false;
        }
        return bytes_.size() >= wall_count_offset() + 2 && wall_count() <= 8192;
    }

    std::int64_t sector_count() const { return field(20, 2); }
    std::int64_t sectors_listed() const { return std::clamp<std::int64_t>(sector_count(), 0, 1024); }
    std::int64_t sector_field(std::int64_t sector, std::size_t offset) const {
        return field(22 + 40 * static_cast<std::size_t>(sector) + offset, 2);
    }

    // Only the first `wall_count` records are the wall table's; bytes after them are never read.
    std::int64_t wall_field(std::int64_t wall, std::size_t offset) const {
        return wall < wall_count() ? field(wall_count_offset() + 2 + 32 * static_cast<std::size_t>(wall) + offset, 4)
                                   : 0;
    }

private:
    std::size_t wall_count_offset() const {
        return 22 + 40 * static_cast<std::size_t>(std::max<std::int64_t>(sector_count(), 0));
    }
    std::int64_t wall_count() const { return field(wall_count_offset(), 2); }

    std::string_view bytes_;
};

// Reads a report line's pieces: literal text and plain signed decimals.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool literal(std::string_view text) {
        if (rest_.substr(0, text.size()) != text) {
            return false;
        }
        rest_.remove_prefix(text.size());
        return true;
    }

    // A minus sign only before a non-zero value, no leading zeros, no plus sign.
    std::optional<std::int64_t> number() {
        const bool negative = literal("-");
        std::size_t digits = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits > 10 || (digits > 1 && rest_[0] == '0') || (negative && rest_[0] == '0')) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        for (const char c : rest_.substr(0, digits)) {
            value = value * 10 + (c - '0');
        }
        rest_.remove_prefix(digits);
        return negative ? -value : value;
    }

    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// One search's report: only well-formed lines, one for each sector that
// carries the answer in `tag_offset`, in ascending order, with the sector's
// own wall count and its first wall's co-ordinates.
void check_report(std::string_view report, const MapImage& map, std::size_t tag_offset, bool any_digit_typed) {
    std::vector<std::int64_t> listed;
    while (!report.empty()) {
        const std::size_t end = report.find('\n');
        check(end != std::string_view::npos, "a report line ends with a line end", report);
        const std::string_view line = report.substr(0, end + 1);
        report.remove_prefix(end + 1);

        Cursor cursor(line);
        check(cursor.literal("    SECTOR "), "a report line starts as the format says", line);
        const std::optional<std::int64_t> index = cursor.number();
        check(index && *index >= 0 && *index < map.sectors_listed() && (listed.empty() || *index > listed.back()),
              "report lines name the map's sectors in ascending order", line);
        listed.push_back(*index);
        check(cursor.literal(" contains ") && cursor.number() == map.sector_field(*index, 2),
              "a report line carries the sector's wall count", line);
        const std::int64_t first_wall = map.sector_field(*index, 0);
        if (first_wall < 0 || first_wall >= 8192) {
            check(cursor.literal(" walls and has no co-ords: first wall ") && cursor.number() == first_wall &&
                      cursor.literal(" is out of range\n"),
                  "a first wall outside the wall table is reported as such", line);
        } else {
            check(cursor.literal(" walls and has co-ords: ") && cursor.number() == map.wall_field(first_wall, 0) &&
                      cursor.literal(", ") && cursor.number() == map.wall_field(first_wall, 4) && cursor.literal("\n"),
                  "a report line carries the first wall's co-ordinates", line);
        }
        check(cursor.at_end(), "a report line holds nothing more", line);
    }
    if (listed.empty()) {
        return;
    }
    check(any_digit_typed, "nothing is listed before a number has been typed");
    const std::int64_t value = map.sector_field(listed.front(), tag_offset);
    std::size_t next = 0;
    for (std::int64_t i = 0; i < map.sectors_listed(); ++i) {
        const bool is_listed = next < listed.size() && listed[next] == i;
        check((map.sector_field(i, tag_offset) == value) == is_listed,
              "exactly the sectors that carry the answer are listed");
        next += is_listed ? 1 : 0;
    }
}

// The output of a run that loaded its map: each search's prompt, in order,
// each followed by its report.
void check_searches(std::string_view output, SearchMode mode, const MapImage& map, std::string_view input) {
    struct Search {
        std::string_view prompt;
        std::size_t tag_offset;
    };
    std::vector<Search> searches;
    if (mode != SearchMode::hitag_only) {
        searches.push_back({LOTAG_PROMPT_TEXT, LOTAG_OFFSET});
    }
    if (mode != SearchMode::lotag_only) {
        searches.push_back({HITAG_PROMPT_TEXT, HITAG_OFFSET});
    }
    const bool any_digit = std::any_of(input.begin(), input.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (std::size_t k = 0; k < searches.size(); ++k) {
        check(output.substr(0, searches[k].prompt.size()) == searches[k].prompt,
              "each search starts with its prompt, in order", output);
        output.remove_prefix(searches[k].prompt.size());
        const std::size_t report_size = k + 1 < searches.size() ? output.find(searches[k + 1].prompt) : output.size();
        check(report_size != std::string_view::npos, "the second search's prompt follows the first's report");
        check_report(output.substr(0, report_size), map, searches[k].tag_offset, any_digit);
        output.remove_prefix(report_size);
    }
}

}  // namespace
}  // namespace tagfind::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagfind;
    using namespace tagfind::fuzz;
    static const Workspace workspace;

    const RunInput input = split_run_input(std::string_view(reinterpret_cast<const char*>(data), size));
    const CommandLine& command_line = COMMAND_LINES[input.command_line];
    workspace.write_map(input.map);
    const std::string typed = workspace.typed_name(command_line.map);
    std::vector<std::string_view> args{typed};
    for (const std::string_view word : command_line.options) {
        if (!word.empty()) {
            args.push_back(word);
        }
    }

    MemorySink out;
    WatchedInput in_bytes(input.input, input.chunk, out);
    CharStream in(in_bytes);
    const int status = run(args, in, out);
    const std::string& text = out.text();
    check(out.flushed().size() == text.size(), "everything written is out when the run ends", text);

    if (!command_line.mode) {
        check(status == 1 && text == USAGE_TEXT, "a command line that is not accepted gets the usage line", text);
        check(!in_bytes.was_read(), "the usage line comes without reading input");
        return 0;
    }
    const std::string resolved = typed.find('.') == std::string::npos ? typed + ".map" : typed;
    const MapImage map(input.map);
    std::string failure;
    if (resolved != workspace.map_file()) {
        failure = "Cannot open that file";
    } else if (!map.loads()) {
        failure = "Bad File: " + resolved;
    }
    if (!failure.empty()) {
        check(status == 1 && text == failure, "a map that cannot be loaded gets its message alone", text);
        check(!in_bytes.was_read(), "a failed load ends the run before input is read");
        return 0;
    }
    check(status == 0, "a run that searched ends with status 0", text);
    check_searches(text, *command_line.mode, map, input.input);
    return 0;
}
