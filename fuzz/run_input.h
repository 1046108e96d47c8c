// The layout of one input of the whole-run fuzz target, shared by the target,
// which takes it apart, and by the program that writes the seeds:
//
//   byte 0       the command line: an index into COMMAND_LINES, taken modulo its size
//   byte 1       how many bytes standard input delivers per read; 0 means all at once
//   bytes 2-5    the length of the map image, little-endian, cut to what the input holds
//   then         the map image, then standard input up to the end of the input
//
// Header bytes that the input lacks count as zeros.
#ifndef TAGFIND_FUZZ_RUN_INPUT_H
#define TAGFIND_FUZZ_RUN_INPUT_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tag_search.h"

namespace tagfind::fuzz {

// The map name that a command line types.
enum class MapName : std::uint8_t {
    without_suffix,  // the map file's name without ".map", which the tool adds
    with_suffix,     // the map file's own name
    folder,          // a folder whose name ends in ".map"
    absent,          // a name that no file has
};

struct CommandLine {
    MapName map;
    // The words after the map name; empty ones are not passed.
    std::array<std::string_view, 3> options;
    // What the tool is to search; nothing when it is to print the usage line.
    std::optional<SearchMode> mode;
};

constexpr std::array<CommandLine, 11> COMMAND_LINES{{
    {MapName::without_suffix, {"-lotag", "", ""}, SearchMode::lotag_only},
    {MapName::with_suffix, {"-hitag", "", ""}, SearchMode::hitag_only},
    {MapName::without_suffix, {"-lotag", "-hitag", ""}, SearchMode::both},
    {MapName::with_suffix, {"-HiTaG", "-LOTAG", ""}, SearchMode::both},
    {MapName::without_suffix, {"-Lotag", "anything", ""}, SearchMode::both},
    {MapName::without_suffix, {"-hitag", "-hitag", ""}, std::nullopt},
    {MapName::without_suffix, {"", "", ""}, std::nullopt},
    {MapName::without_suffix, {"-lotag", "-hitag", "-lotag"}, std::nullopt},
    {MapName::without_suffix, {"-lotagx", "", ""}, std::nullopt},
    {MapName::folder, {"-lotag", "", ""}, SearchMode::lotag_only},
    {MapName::absent, {"-hitag", "-lotag", ""}, SearchMode::both},
}};

constexpr std::size_t RUN_HEADER_SIZE = 6;

struct RunInput {
    std::size_t command_line = 0;
    std::size_t chunk = 0;
    std::string_view map;
    std::string_view input;
};

inline RunInput split_run_input(std::string_view bytes) {
    const auto header = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])) : 0U;
    };
    RunInput split;
    split.command_line = header(0) % COMMAND_LINES.size();
    split.chunk = header(1) == 0 ? static_cast<std::size_t>(-1) : header(1);
    const std::size_t map_size = header(2) | header(3) << 8U | header(4) << 16U | header(5) << 24U;
    bytes.remove_prefix(std::min(bytes.size(), RUN_HEADER_SIZE));
    split.map = bytes.substr(0, map_size);
    split.input = bytes.substr(split.map.size());
    return split;
}

inline std::string make_run_input(std::uint8_t command_line, std::uint8_t chunk, std::string_view map,
                                  std::string_view input) {
    std::string out;
    out += static_cast<char>(command_line);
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
