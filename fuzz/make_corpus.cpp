// Writes the fuzz targets' seed inputs, or checks that the committed ones are
// what it writes:
//
//   make_fuzz_corpus write|check CORPUS_DIR
//
// CORPUS_DIR holds one folder per target, run/ and value/. The seeds are the
// command lines, map files and answers that reach each of the tool's paths:
// every kind of command line, accepted or not, a valid map, an empty one,
// every place where a file can end, the counts at and around the tables'
// limits, and the answers at and beyond the 32-bit limits.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map_writer.h"
#include "run_input.h"

namespace {

using namespace tagfind;
using Seeds = std::vector<std::pair<std::string, std::string>>;

// The command lines, as the seeds spell them.
constexpr std::string_view LOTAG = "level -lotag";
constexpr std::string_view HITAG = "level.map -hitag";
constexpr std::string_view BOTH = "level -lotag -hitag";

std::string with_count(const std::string& head, std::int32_t count, const std::string& records = "") {
    return head + map_writer::le16(count) + records;
}

std::string repeated(const std::string& record, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += record;
    }
    return out;
}

Seeds run_seeds() {
    using map_writer::map_file;
    using map_writer::sector_record;
    using map_writer::wall_record;
    // Sector 0: lotag 5; sector 1: hitag 5; sector 2: lotag 5 and hitag 6.
    const std::string level = map_file({{0, 4, 5, 0}, {1, 3, 0, 5}, {0, 4, 5, 6}}, {{2048, -1024}, {0, 512}});
    // First walls before, at and after the wall table's ends, and beyond the file's walls.
    const std::string odd_walls =
        map_file({{-1, 2, 7, -1}, {8192, 0, 7, -1}, {8191, -3, 7, -1}, {1, 1, 7, -1}}, {{-5, 6}}, '\x1A');
    const std::string head = map_writer::header();
    const std::string sectors = sector_record({0, 4, 5, 0}) + sector_record({1, 3, 0, 5});
    const std::string walls = wall_record({2048, -1024}) + wall_record({0, 512});
    const std::string sector_table = with_count(head, 2, sectors);

    // Every record present, then a wall count of zero.
    const auto full_sectors = [&](int count) {
        return with_count(with_count(head, count, repeated(sector_record({3, 4, 5, 6}), count)), 0);
    };
    const auto seed = [](std::string_view command_line, const std::string& map, std::string_view input,
                         std::uint8_t chunk = 0) { return fuzz::make_run_input(command_line, chunk, map, input); };
    // Tags at and next to the 16-bit limits, where an answer clamped there
    // instead of at the 32-bit limits would find sectors.
    const std::string extremes = map_file({{0, 4, 5, 0},
                                           {1, 3, 0, 5},
                                           {0, 2, 32767, -32768},
                                           {1, 1, -1, 32767},
                                           {0, 1, -32768, -1},
                                           {1, 2, -32767, -32767}},
                                          {{2048, -1024}, {0, 512}});
    return {
        {"valid-lotag", seed(LOTAG, level, "5\n")},
        {"valid-hitag", seed(HITAG, level, "\n\n  5\n")},
        {"valid-both", seed(BOTH, level, "5\n6\n")},
        {"valid-both-one-line", seed("level.map -HiTaG -LOTAG", level, "5 5")},
        {"valid-both-letter", seed("level   -Lotag anything ", level, "5x\n6\n", 1)},
        {"valid-no-input", seed(BOTH, level, "")},
        {"valid-signs", seed(BOTH, level, "+5\n-0 \t\v\f\r", 2)},
        {"valid-beyond-32-bits", seed(BOTH, extremes, "4294967301 -2147483649\n")},
        {"valid-beyond-32-bits-after-number", seed(BOTH, extremes, "5 99999999999\n", 3)},
        {"valid-trailing-bytes", seed(LOTAG, level + map_writer::le16(3) + "more bytes", "5\n")},
        {"odd-first-walls", seed(BOTH, odd_walls, "7\n-1\n")},
        {"empty-map", seed(BOTH, map_file({}, {}), "0\n0\n")},
        {"usage-no-arguments", seed("", level, "5\n")},
        {"usage-map-name-only", seed("level", level, "5\n")},
        {"usage-hitag-hitag", seed("level -hitag -hitag", level, "5\n")},
        {"usage-hitag-other", seed("level -hitag anything", level, "5\n")},
        {"usage-other-first-option", seed("level -hitagx -lotag", level, "5\n")},
        {"usage-three-options", seed("level -lotag -hitag -lotag", level, "5\n")},
        {"usage-longer-option", seed("level -lotagx", level, "5\n")},
        {"usage-shorter-option", seed("level -lota", level, "5\n")},
        {"usage-option-tab", seed("level -lotag\t", level, "5\n")},
        {"cannot-open-folder", seed("folder.map -lotag", level, "5\n")},
        {"cannot-open-absent", seed("absent -hitag -lotag", level, "5\n")},
        {"cannot-open-option-as-map", seed("-lotag -hitag", level, "5\n")},
        {"cannot-open-outside-workspace", seed("../level.map -lotag", level, "5\n")},
        {"bad-version-6", seed(LOTAG, map_writer::header(6) + level.substr(4), "5\n")},
        {"bad-version-high-bytes", seed(LOTAG, map_writer::header(0x10007) + level.substr(4), "5\n")},
        {"bad-version-big-endian", seed(LOTAG, std::string("\0\0\0\x07", 4) + level.substr(4), "5\n")},
        {"truncated-in-version", seed(LOTAG, level.substr(0, 2), "5\n")},
        {"truncated-in-skipped-bytes", seed(LOTAG, level.substr(0, 10), "5\n")},
        {"truncated-in-sector-count", seed(LOTAG, level.substr(0, 21), "5\n")},
        {"truncated-in-sector-records", seed(LOTAG, sector_table.substr(0, sector_table.size() - 15), "5\n")},
        {"truncated-before-wall-count", seed(LOTAG, sector_table, "5\n")},
        {"truncated-in-wall-count", seed(LOTAG, sector_table + "\x02", "5\n")},
        {"truncated-in-wall-records", seed(BOTH, with_count(sector_table, 2, walls.substr(0, 40)), "5\n5\n")},
        // The first wall cut inside its x, then inside its y: the bytes there
        // are loaded, the rest of the field is zero, and the report shows both.
        {"truncated-in-wall-x",
         seed(BOTH, with_count(sector_table, 2, wall_record({-1024, -2048}).substr(0, 2)), "5\n5\n")},
        {"truncated-in-wall-y",
         seed(BOTH, with_count(sector_table, 2, wall_record({-1024, -2048}).substr(0, 6)), "5\n5\n")},
        {"sectors-minus-1", seed(LOTAG, with_count(with_count(head, -1), 2, walls), "0\n")},
        {"sectors-0", seed(LOTAG, with_count(with_count(head, 0), 1, walls), "0\n")},
        {"sectors-1024", seed(BOTH, full_sectors(1024), "5 6")},
        {"sectors-1025", seed(LOTAG, full_sectors(1025), "5\n")},
        {"walls-minus-1", seed(LOTAG, with_count(sector_table, -1, walls), "5\n")},
        {"walls-0", seed(LOTAG, with_count(sector_table, 0, walls), "5\n")},
        {"walls-8192", seed(LOTAG, with_count(sector_table, 8192, walls), "5\n")},
        {"walls-8193", seed(LOTAG, with_count(sector_table, 8193, walls), "5\n")},
    };
}

Seeds value_seeds() {
    const auto seed = [](std::string_view input, char chunk = '\0') { return chunk + std::string(input); };
    return {
        {"plain", seed("5\n")},
        {"white-space-first", seed(" \t\n\v\f\r 7\n")},
        {"plus", seed("+12x")},
        {"sign-alone", seed("-")},
        {"sign-then-letter", seed("+x5")},
        {"two-signs", seed("--5 +-5")},
        {"letter-first", seed("x5")},
        {"empty", seed("")},
        {"two-answers", seed("5 6\n")},
        {"int32-max", seed("2147483647")},
        {"int32-max-plus-1", seed("2147483648")},
        {"int32-min", seed("-2147483648")},
        {"int32-min-minus-1", seed("-2147483649")},
        {"wraps-to-1", seed("4294967297")},
        {"leading-zeros", seed("-0000000000000000000000002147483648 00000000000000000000007")},
        {"many-digits", seed(std::string(300, '9'))},
        {"one-byte-reads", seed("  12345678901 -3 +x 42\n", '\x01')},
        {"three-byte-reads", seed("\n\n-2147483648\n2147483647", '\x03')},
        // White space is skipped in blocks of 64 bytes where a block is all of it: runs that end
        // off that grid, inside the first block, one past it and inside the third, whole and in small reads.
        {"blanks-off-the-block-grid", seed(std::string(77, ' ') + "5\n")},
        {"blanks-one-past-a-block", seed(std::string(64, '\n') + "\t-9 " + std::string(130, '\r') + "x")},
        {"blanks-off-the-grid-in-reads", seed(" \t\n\v\f\r" + std::string(133, ' ') + "+8", '\x07')},
    };
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the seeds into `folder`, or with `check_only` reports every seed that
// differs and every file there that is not a seed; returns whether all is well.
bool write_or_check(const std::filesystem::path& folder, const Seeds& seeds, bool check_only) {
    bool good = true;
    std::set<std::string> names;
    if (!check_only) {
        std::filesystem::create_directories(folder);
    }
    for (const auto& [name, bytes] : seeds) {
        names.insert(name);
        const std::filesystem::path path = folder / name;
        if (check_only) {
            if (!std::filesystem::is_regular_file(path) || read_file(path) != bytes) {
                static_cast<void>(
                    std::fprintf(stderr, "not as make_fuzz_corpus writes it: %s\n", path.string().c_str()));
                good = false;
            }
            continue;
        }
        if (!map_writer::write_file(path.string(), bytes)) {
            static_cast<void>(std::fprintf(stderr, "cannot write %s\n", path.string().c_str()));
            good = false;
        }
    }
    if (check_only && std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (names.count(entry.path().filename().string()) == 0) {
                static_cast<void>(std::fprintf(stderr, "not a seed: %s\n", entry.path().string().c_str()));
                good = false;
            }
        }
    }
    return good;
}

}  // namespace

// Whether every seed that is to reach the map names it: one whose command line
// misspelt the map's name would still pass, having tested only "Cannot open".
bool seeds_name_the_map(const Seeds& seeds) {
    bool good = true;
    for (const auto& [name, bytes] : seeds) {
        if (name.rfind("usage-", 0) == 0 || name.rfind("cannot-open-", 0) == 0) {
            continue;
        }
        const fuzz::Words words = fuzz::split_run_input(bytes).words;
        if (words.empty() || (words[0] != fuzz::MAP_WORD && words[0] != fuzz::MAP_FILE_WORD)) {
            static_cast<void>(std::fprintf(stderr, "seed %s does not name the map\n", name.c_str()));
            good = false;
        }
    }
    return good;
}

int main(int argc, char** argv) {
    const std::string_view action = argc == 3 ? argv[1] : "";
    if (action != "write" && action != "check") {
        static_cast<void>(std::fprintf(stderr, "usage: make_fuzz_corpus write|check CORPUS_DIR\n"));
        return 2;
    }
    const bool check_only = action == "check";
    const std::filesystem::path corpus(argv[2]);
    const Seeds runs = run_seeds();
    const bool run_good = seeds_name_the_map(runs) && write_or_check(corpus / "run", runs, check_only);
    const bool value_good = write_or_check(corpus / "value", value_seeds(), check_only);
    return run_good && value_good ? 0 : 1;
}
