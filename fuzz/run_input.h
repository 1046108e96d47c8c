// The layout of one input of the whole-run fuzz target, shared by the target,
// which takes it apart, and by the program that writes the seeds:
//
//   line 1       the command line after the program's name, as text: up to the
//                first line feed, which is taken, or to the input's end; words
//                are separated by runs of blanks (only ' '; a tab or any other
//                byte belongs to a word), the first word being the map name
//   next byte    how many bytes standard input delivers per read; 0 means all at once
//   next 4 bytes the length of the map image, little-endian, cut to what the input holds
//   then         the map image, then standard input up to the end of the input
//
// Bytes that the input lacks count as zeros. The command line is spelt out,
// not chosen from a list, so that a committed input keeps its meaning however
// the target grows, and so that the fuzzer varies the option words byte by
// byte. The map name is the exception: a name must never lead out of the run's
// private folder, nor mean one thing on one file system and another elsewhere
// (folded capitals, names of devices), so only the three words below name
// something there, each exactly as spelt; every other word, "../level" and
// "LEVEL" included, stands for a name that no file has.
#ifndef TAGFIND_FUZZ_RUN_INPUT_H
#define TAGFIND_FUZZ_RUN_INPUT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagfind::fuzz {

// The map file that the run writes from the input, named without ".map".
constexpr std::string_view MAP_WORD = "level";
// The same file named with it.
constexpr std::string_view MAP_FILE_WORD = "level.map";
// A folder whose name ends in ".map".
constexpr std::string_view FOLDER_WORD = "folder.map";
// What every other map word is given to the tool as, beside those names.
constexpr std::string_view ABSENT_NAME = "absent";

// The command line's words after the program's name, the map name first.
using Words = std::vector<std::string_view>;

struct RunInput {
    Words words;
    std::size_t chunk = 0;
    std::string_view map;
    std::string_view input;
};

inline Words split_words(std::string_view line) {
    Words words;
    for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
         at = line.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

inline RunInput split_run_input(std::string_view bytes) {
    RunInput split;
    const std::size_t line_end = std::min(bytes.find('\n'), bytes.size());
    split.words = split_words(bytes.substr(0, line_end));
    bytes.remove_prefix(std::min(bytes.size(), line_end + 1));

    const auto header = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])) : 0U;
    };
    split.chunk = header(0) == 0 ? static_cast<std::size_t>(-1) : header(0);
    const std::size_t map_size = header(1) | header(2) << 8U | header(3) << 16U | header(4) << 24U;
    bytes.remove_prefix(std::min<std::size_t>(bytes.size(), 5));
    split.map = bytes.substr(0, map_size);
    split.input = bytes.substr(split.map.size());
    return split;
}

// `command_line` holds no line feed.
inline std::string make_run_input(std::string_view command_line, std::uint8_t chunk, std::string_view map,
                                  std::string_view input) {
    std::string out(command_line);
    out += '\n';
    out += static_cast<char>(chunk);
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((map.size() >> shift) & 0xFFU);
    }
    out += map;
    out += input;
    return out;
}

}  // namespace tagfind::fuzz

#endif
