// Fuzz target: one whole run of the tool, in-process, through the run() that
// main calls: the command line, the map file opened by its name and loaded,
// the searches reading standard input from memory, the output into memory.
// Whatever the bytes, the run must print exactly what the user is owed, byte
// for byte. What that is comes from an oracle written here independently of
// the tool: its own reading of the command line, of the map image and of the
// answers, and its own report lines.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "console_tool.h"
#include "fuzz_target.h"
#include "map_writer.h"
#include "run_input.h"
#include "temp_dir.h"
#include "user_texts.h"

namespace tagfind::fuzz {
namespace {

using test::BAD_FILE_TEXT;
using test::CANNOT_OPEN_TEXT;
using test::HITAG_PROMPT_TEXT;
using test::LOTAG_PROMPT_TEXT;
using test::USAGE_TEXT;

// A private folder holding the map file that each run writes and then opens,
// and a folder named like a map.
class Workspace {
public:
    Workspace() { std::filesystem::create_directories(temp_.path() / std::string(FOLDER_WORD)); }

    void write_map(std::string_view bytes) const {
        check(map_writer::write_file(map_file(), bytes), "the map file can be written");
    }

    std::string map_file() const { return temp_.file(std::string(MAP_FILE_WORD)); }

    // The name given to the tool for a map word: the few words that name
    // something here stand for themselves, every other one for a name that
    // nothing has, so that no word leads out of this folder.
    std::string typed_name(std::string_view word) const {
        const bool known = word == MAP_WORD || word == MAP_FILE_WORD || word == FOLDER_WORD;
        return temp_.file(std::string(known ? word : ABSENT_NAME));
    }

private:
    test::TempDir temp_{"tagfind-fuzz"};
};

// Which searches a run is owed.
enum class Searches : std::uint8_t { lotag, hitag, both };

// An option word as the user may type it: any of A-Z in place of its small
// letter, every other byte as it is.
bool is_option(std::string_view word, std::string_view option) {
    if (word.size() != option.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char typed = word[i];
        const bool folds = typed >= 'A' && typed <= 'Z' && typed - 'A' + 'a' == option[i];
        if (typed != option[i] && !folds) {
            return false;
        }
    }
    return true;
}

// The command line's decision; nothing where the usage line is owed.
std::optional<Searches> searches_for(const Words& words) {
    if (words.size() == 2 && is_option(words[1], "-lotag")) {
        return Searches::lotag;
    }
    if (words.size() == 2 && is_option(words[1], "-hitag")) {
        return Searches::hitag;
    }
    if (words.size() == 3 && is_option(words[1], "-lotag")) {
        return Searches::both;
    }
    if (words.size() == 3 && is_option(words[1], "-hitag") && is_option(words[2], "-lotag")) {
        return Searches::both;
    }
    return std::nullopt;
}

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

// The answers typed at the prompts, read one at a time as "%d" reads them.
class Answers {
public:
    explicit Answers(std::string_view input) : input_(input) {}

    // The number that the next read yields, if any. The character that ends
    // it stays for the next read, and so does a sign's follower.
    std::optional<std::int64_t> next() {
        while (at(" \t\n\v\f\r")) {
            ++pos_;
        }
        const bool negative = at("-");
        if (negative || at("+")) {
            ++pos_;
        }
        // One past INT32_MAX: as far as a magnitude needs to grow to say
        // which limit it saturates at.
        constexpr std::int64_t ceiling = std::int64_t{1} << 31;
        std::int64_t magnitude = 0;
        bool any_digit = false;
        while (at("0123456789")) {
            magnitude = std::min(magnitude * 10 + (input_[pos_] - '0'), ceiling);
            any_digit = true;
            ++pos_;
        }
        if (!any_digit) {
            return std::nullopt;
        }
        return negative ? -magnitude : std::min(magnitude, ceiling - 1);
    }

private:
    bool at(std::string_view any_of) const {
        return pos_ < input_.size() && any_of.find(input_[pos_]) != std::string_view::npos;
    }

    std::string_view input_;
    std::size_t pos_ = 0;
};

// The report line of sector `i`, as the user is owed it.
std::string report_line(const MapImage& map, std::int64_t i) {
    constexpr std::size_t first_wall_offset = 0;
    constexpr std::size_t wall_count_offset = 2;
    const std::int64_t first_wall = map.sector_field(i, first_wall_offset);
    std::string line = "    SECTOR " + std::to_string(i) + " contains " +
                       std::to_string(map.sector_field(i, wall_count_offset)) + " walls and has ";
    if (first_wall < 0 || first_wall >= 8192) {
        return line + "no co-ords: first wall " + std::to_string(first_wall) + " is out of range\n";
    }
    return line + "co-ords: " + std::to_string(map.wall_field(first_wall, 0)) + ", " +
           std::to_string(map.wall_field(first_wall, 4)) + "\n";
}

// What a run that loaded its map is owed: each search's prompt, then a line
// for every sector whose field carries the search value, in ascending order.
// The value is the last number that an answer held, across both searches.
struct Dialogue {
    std::string output;
    // Where the output stands when each search's answer is due.
    std::vector<std::size_t> answer_points;
};

Dialogue expected_dialogue(Searches searches, const MapImage& map, std::string_view input) {
    struct Search {
        std::string_view prompt;
        std::size_t tag_offset;
    };
    std::vector<Search> order;
    if (searches != Searches::hitag) {
        order.push_back({LOTAG_PROMPT_TEXT, 34});
    }
    if (searches != Searches::lotag) {
        order.push_back({HITAG_PROMPT_TEXT, 36});
    }
    Dialogue dialogue;
    Answers answers(input);
    std::optional<std::int64_t> value;
    for (const Search& search : order) {
        dialogue.output += search.prompt;
        dialogue.answer_points.push_back(dialogue.output.size());
        if (const std::optional<std::int64_t> answer = answers.next()) {
            value = answer;
        }
        for (std::int64_t i = 0; value && i < map.sectors_listed(); ++i) {
            if (map.sector_field(i, search.tag_offset) == *value) {
                dialogue.output += report_line(map, i);
            }
        }
    }
    return dialogue;
}

// Standard input, which at every read checks that the tool waits on the
// console only where the dialogue does: with all its output out, and that
// output exactly what is owed up to a prompt whose answer is due.
class WatchedInput final : public ByteSource {
public:
    WatchedInput(std::string_view bytes, std::size_t chunk, const MemorySink& out, const Dialogue& owed)
        : bytes_(bytes, chunk), out_(out), owed_(owed) {}

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override {
        const std::string& text = out_.text();
        check(out_.flushed().size() == text.size(), "output is flushed before input is waited on", text);
        // Reads while the output stands still are reads of the same answer.
        if (!was_read_ || text.size() != checked_size_) {
            const auto& points = owed_.answer_points;
            check(std::find(points.begin(), points.end(), text.size()) != points.end() &&
                      owed_.output.compare(0, text.size(), text) == 0,
                  "input is read only when a prompt waits for its answer, after all that is owed before it", text);
            checked_size_ = text.size();
        }
        was_read_ = true;
        return bytes_.read_some(buffer, capacity);
    }

    bool was_read() const { return was_read_; }

private:
    MemorySource bytes_;
    const MemorySink& out_;
    const Dialogue& owed_;
    bool was_read_ = false;
    std::size_t checked_size_ = 0;
};

// Fails, showing both texts, unless the tool printed what it owes.
void check_output(const std::string& printed, const std::string& owed, const char* invariant) {
    if (printed != owed) {
        fail(invariant, "owed:\n" + owed + "\nprinted:\n" + printed);
    }
}

}  // namespace
}  // namespace tagfind::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagfind;
    using namespace tagfind::fuzz;
    static const Workspace workspace;

    const RunInput input = split_run_input(std::string_view(reinterpret_cast<const char*>(data), size));
    workspace.write_map(input.map);
    // The map name given to the tool; the option words pass as they are.
    const std::string typed = input.words.empty() ? std::string() : workspace.typed_name(input.words[0]);
    CommandLine line;
    line.count = input.words.size();
    for (std::size_t i = 0; i < line.count && i < line.words.size(); ++i) {
        line.words[i] = i == 0 ? std::string_view(typed) : input.words[i];
    }

    const std::optional<Searches> searches = searches_for(input.words);
    const MapImage map(input.map);
    // The name that the tool opens: ".map" is added to one that holds no '.'.
    const std::string resolved = typed.find('.') == std::string::npos ? typed + ".map" : typed;
    const bool opens = resolved == workspace.map_file();
    Dialogue owed;
    if (!searches) {
        owed.output = USAGE_TEXT;
    } else if (!opens) {
        owed.output = CANNOT_OPEN_TEXT;
    } else if (!map.loads()) {
        owed.output = std::string(BAD_FILE_TEXT) + resolved;
    } else {
        owed = expected_dialogue(*searches, map, input.input);
    }

    MemorySink out;
    WatchedInput in_bytes(input.input, input.chunk, out, owed);
    CharStream in(in_bytes);
    const auto map_data = std::make_unique<MapData>();
    MapFiles files;
    const int status = run(line, files, *map_data, in, out).status;
    const std::string& text = out.text();
    check(out.flushed().size() == text.size(), "everything written is out when the run ends", text);

    if (!searches) {
        check_output(text, owed.output, "a command line that is not accepted gets the usage line alone");
        check(status == 1, "the usage line ends the run with status 1", text);
        check(!in_bytes.was_read(), "the usage line comes without reading input");
        return 0;
    }
    if (owed.answer_points.empty()) {
        check_output(text, owed.output, "a map that cannot be loaded gets its message alone");
        check(status == 1, "a map that cannot be loaded ends the run with status 1", text);
        check(!in_bytes.was_read(), "a failed load ends the run before input is read");
        return 0;
    }
    check_output(text, owed.output,
                 "a run that searched prints its prompts and exactly the sectors that carry the answer");
    check(status == 0, "a run that searched ends with status 0", text);
    return 0;
}
