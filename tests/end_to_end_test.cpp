// Runs the built tool as users do: arguments, standard input, standard output
// byte for byte, exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#endif

#include "in_process.h"
#include "map_writer.h"
#include "subprocess.h"
#include "test_files.h"
#include "user_texts.h"

namespace tagfind {
namespace {

// NOLINTBEGIN(cert-err58-cpp): the expected texts are made before the tests run; a throw there ends the test program,
// as it should.
const std::string TOOL = TAGFIND_EXE;

#ifdef _WIN32
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif

// What the tool's text-mode standard output makes of `text`: every line feed
// leaves as the platform's text line end, CR LF on Windows. Text without a line
// feed, such as the usage line, leaves as it is.
std::string console(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n' && WINDOWS) {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

const std::string LOTAG = console(test::LOTAG_PROMPT_TEXT);
const std::string HITAG = console(test::HITAG_PROMPT_TEXT);
// level.map. Sector 0: lotag 5; sector 1: hitag 5; sector 2: lotag 5 and hitag 6.
const std::vector<map_writer::SectorFields> LEVEL_SECTORS = {{0, 4, 5, 0}, {1, 3, 0, 5}, {0, 4, 5, 6}};
const std::vector<map_writer::WallFields> LEVEL_WALLS = {{2048, -1024}, {0, 512}};
const std::string SECTOR_0 = console(test::report_line(0, LEVEL_SECTORS[0], LEVEL_WALLS));
const std::string SECTOR_1 = console(test::report_line(1, LEVEL_SECTORS[1], LEVEL_WALLS));
const std::string SECTOR_2 = console(test::report_line(2, LEVEL_SECTORS[2], LEVEL_WALLS));
const std::string CANNOT_OPEN(test::CANNOT_OPEN_TEXT);
// NOLINTEND(cert-err58-cpp)

struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string output;
    int status;
};

class EndToEnd : public ::testing::Test {
protected:
    test::TempDir dir;

    void SetUp() override {
        test::write_file(dir.file("level.map"), map_writer::map_file(LEVEL_SECTORS, LEVEL_WALLS));
        test::write_file(dir.file("old.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
        std::filesystem::create_directory(dir.path() / "folder.map");
    }

    // Writes full.map, whose every sector has lotag and hitag 5, and returns
    // the report of either search, as the tool writes it on POSIX.
    std::string write_full_map() {
        std::vector<map_writer::SectorFields> sectors;
        sectors.reserve(SECTOR_CAPACITY);
        for (int i = 0; i < SECTOR_CAPACITY; ++i) {
            sectors.push_back({static_cast<std::int16_t>(i * 8), 8, 5, 5});
        }
        std::vector<map_writer::WallFields> walls;
        walls.reserve(WALL_CAPACITY);
        for (int i = 0; i < WALL_CAPACITY; ++i) {
            walls.push_back({i * 37 - 131072, 65536 - i * 53});
        }
        test::write_file(dir.file("full.map"), map_writer::map_file(sectors, walls));
        std::string lines;
        for (int i = 0; i < SECTOR_CAPACITY; ++i) {
            lines += test::report_line(i, sectors[static_cast<std::size_t>(i)], walls);
        }
        return lines;
    }

    test::Completed tagfind(const std::vector<std::string>& args, const std::string& input) {
        return test::run_program(TOOL, args, input, dir.path().string());
    }

    // What the same run prints in this process, on the same maps: what a test
    // of the descriptors compares with, so that it need not know the report.
    std::string in_process(std::vector<std::string> args, const std::string& input) {
        args[0] = dir.file(args[0]);
        return console(test::run_in_process(args, input).output);
    }

    // A two-search transcript up to the hitag prompt's end: what is out once the first answer has been acted on.
    static std::string through_hitag_prompt(const std::string& transcript) {
        const std::size_t prompt = transcript.find(HITAG, LOTAG.size());
        return prompt == std::string::npos ? transcript : transcript.substr(0, prompt + HITAG.size());
    }

    void expect_runs(const Case& c) {
        std::string shown;
        for (const std::string& a : c.args) {
            shown += " " + a;
        }
        SCOPED_TRACE("tagfind" + shown);
        const test::Completed run = tagfind(c.args, c.input);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.status, c.status);
    }
};

TEST_F(EndToEnd, RunsAsTheDialogueSays) {
    const std::string usage(test::USAGE_TEXT);
    const Case cases[] = {
        {{}, "", usage, 1},
        {{"level"}, "5\n", usage, 1},
        {{"level", "-lotag", "-hitag", "-lotag"}, "5\n", usage, 1},
        {{"level", "-hitag", "-hitag"}, "5\n", usage, 1},
        {{"level", "-lotagx"}, "5\n", usage, 1},
        {{"level", "-lotag"}, "5\n", LOTAG + SECTOR_0 + SECTOR_2, 0},
        {{"level.map", "-HITAG"}, "\n\n  5\n", HITAG + SECTOR_1, 0},
        {{"level", "-lotag", "-hitag"}, "5\n6\n", LOTAG + SECTOR_0 + SECTOR_2 + HITAG + SECTOR_2, 0},
        {{"level", "-hitag", "-lotag"}, "5 5", LOTAG + SECTOR_0 + SECTOR_2 + HITAG + SECTOR_1, 0},
        {{"level", "-lotag", "-hitag"}, "5x\n6\n", LOTAG + SECTOR_0 + SECTOR_2 + HITAG + SECTOR_1, 0},
        {{"level", "-lotag"}, "7\n", LOTAG, 0},
        {{"level", "-lotag", "-hitag"}, "", LOTAG + HITAG, 0},
        {{"level", "-lotag"}, "4294967301\n", LOTAG, 0},
        {{"absent", "-lotag"}, "5\n", CANNOT_OPEN, 1},
        {{"folder.map", "-lotag"}, "5\n", CANNOT_OPEN, 1},
        {{"old", "-lotag", "-hitag"}, "5\n", "Bad File: old.map", 1},
        {{"./old.map", "-hitag"}, "5\n", "Bad File: ./old.map", 1},
        // The map name comes first whatever it looks like: this is the map "-lotag.map".
        {{"-lotag", "-hitag"}, "5\n", CANNOT_OPEN, 1},
    };
    for (const Case& c : cases) {
        expect_runs(c);
    }
}

// The line ends spelt out byte for byte, so that a fault shared by the tool
// and console() above cannot hide: prompts begin with one, report lines end
// with one, and only Windows writes a carriage return.
TEST_F(EndToEnd, LinesEndAsThePlatformsTextOutputEndsThem) {
    const std::string_view end = WINDOWS ? "\r\n" : "\n";
    const std::string line = test::report_line(1, LEVEL_SECTORS[1], LEVEL_WALLS);
    ASSERT_EQ(line.back(), '\n');
    const std::string expected = std::string(end) + std::string(test::HITAG_PROMPT_TEXT.substr(1)) +
                                 line.substr(0, line.size() - 1) + std::string(end);
    EXPECT_EQ(tagfind({"level", "-hitag"}, "5\n").output, expected);
}

#ifdef _WIN32
// On Windows the program's start-up expands wildcards, as a shell does
// elsewhere (where the tool sees no pattern, so there is nothing to test). A
// pattern that matches nothing stays as typed.
TEST_F(EndToEnd, WildcardsAreExpandedBeforeTheCommandLineIsRead) {
    const std::string usage(test::USAGE_TEXT);
    const Case cases[] = {
        // level.map and old.map (and the folder folder.map) match: too many arguments.
        {{"*.map", "-lotag"}, "5\n", usage, 1},
        {{"lev*.map", "-lotag"}, "5\n", LOTAG + SECTOR_0 + SECTOR_2, 0},
        {{"?ld.map", "-hitag"}, "5\n", "Bad File: old.map", 1},
        {{"*.none", "-lotag"}, "5\n", CANNOT_OPEN, 1},
    };
    for (const Case& c : cases) {
        expect_runs(c);
    }
}
#endif

// Each prompt is out before the answer is typed, and each answer is acted on
// as soon as it has arrived while the console stays open, whatever white
// space ends it: a carriage return alone too, which a reader in text mode
// would hold back, waiting to see whether a line feed follows.
TEST_F(EndToEnd, ThePromptIsOutBeforeTheAnswerAndTheAnswerIsActedOnAtOnce) {
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF");
        const std::string first = "5" + end;
        const std::string second = "6" + end;
        const std::string transcript = in_process({"level", "-lotag", "-hitag"}, first + second);
        test::Subprocess child(TOOL, {"level", "-lotag", "-hitag"}, dir.path().string());
        const std::chrono::seconds patience(20);
        ASSERT_EQ(child.read_until(LOTAG, patience), LOTAG);
        child.write_input(first);
        ASSERT_EQ(child.read_until(HITAG, patience), through_hitag_prompt(transcript));
        child.write_input(second);
        // Nothing more is coming to end the answer.
        ASSERT_EQ(child.read_until(transcript, patience), transcript);
        child.close_input();
        EXPECT_EQ(child.read_all(), transcript);
        EXPECT_EQ(child.wait(), 0);
    }
}

// Every sector of full tables matches both searches: a report far longer than
// any buffer on its way out must leave whole and in order. The lines are
// spelt out here, apart from the tool's own formatting.
TEST_F(EndToEnd, AFullTableIsReportedWhole) {
    const std::string lines = write_full_map();
    const test::Completed run = tagfind({"full", "-lotag", "-hitag"}, "5 5\n");
    EXPECT_EQ(run.output, LOTAG + console(lines) + HITAG + console(lines));
    EXPECT_EQ(run.status, 0);
}

std::set<std::string> entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST_F(EndToEnd, TheMapIsOnlyRead) {
    // A map for each way a load ends: loaded whole, loaded though it ends inside its walls, refused.
    test::write_file(dir.file("short.map"), map_writer::map_file({{0, 4, 5, 5}}, {{2048, -1024}}).substr(0, 80));
    struct Kept {
        std::string name;
        std::string bytes;
        std::filesystem::file_time_type modified;
    };
    std::vector<Kept> maps;
    for (const std::string name : {"level.map", "short.map", "old.map"}) {
        // Dated a day back, so that a write shows however coarse the file system's clock is.
        const std::string path = dir.file(name);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        maps.push_back({name, test::read_file(path), std::filesystem::last_write_time(path)});
    }
    const std::set<std::string> before = entries(dir.path());
    for (const auto& args : {std::vector<std::string>{"level", "-lotag", "-hitag"},
                             {"short", "-hitag"},
                             {"old", "-lotag"},
                             {"folder.map", "-lotag"},
                             {"absent", "-hitag"},
                             {"level", "-x"}}) {
        tagfind(args, "5\n5\n");
    }
    for (const Kept& map : maps) {
        SCOPED_TRACE(map.name);
        EXPECT_EQ(test::read_file(dir.file(map.name)), map.bytes);
        EXPECT_EQ(std::filesystem::last_write_time(dir.file(map.name)), map.modified);
    }
    EXPECT_EQ(entries(dir.path()), before);
}

// The example map that the README's first command searches is the one its
// generator writes, and it answers as examples/example.expected holds, the
// transcript that README, the man page, the packages and the page show.
TEST_F(EndToEnd, TheExampleMapIsCurrent) {
    const std::string committed = std::string(TAGFIND_EXAMPLES_DIR) + "/example.map";
    const test::Completed made = test::run_program(TAGFIND_MAKE_EXAMPLE_MAP, {dir.file("made.map")}, "", ".");
    ASSERT_EQ(made.status, 0);
    EXPECT_EQ(test::read_file(dir.file("made.map")), test::read_file(committed));

    const test::Completed run =
        test::run_program(TOOL, {"example", "-lotag", "-hitag"}, "1\n5\n", TAGFIND_EXAMPLES_DIR);
    const std::string expected = test::read_file(std::string(TAGFIND_EXAMPLES_DIR) + "/example.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.output, console(expected));
    EXPECT_EQ(run.status, 0);
}

// Maps named in scripts beyond any one code page: on Windows the names reach
// the tool in UTF-16 and are opened so; everywhere "Bad File: %s" shows UTF-8.
TEST_F(EndToEnd, MapsNamedInAnyScriptOpen) {
    const std::string cyrillic = "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0";  // Karta
    const std::string cjk = "\xE5\x9C\xB0\xE5\x9B\xBE";                       // ditu
    const std::string emoji = "\xF0\x9F\x97\xBA";                             // a world map, a surrogate pair in UTF-16
    for (const std::string& name : {cyrillic, cjk, emoji}) {
        std::filesystem::copy_file(dir.path() / "level.map", dir.path() / std::filesystem::u8path(name + ".map"));
    }
    const std::string bad = cyrillic + " " + cjk + emoji + ".map";
    std::filesystem::copy_file(dir.path() / "old.map", dir.path() / std::filesystem::u8path(bad));
    const Case cases[] = {
        {{cyrillic, "-lotag"}, "5\n", LOTAG + SECTOR_0 + SECTOR_2, 0},
        {{cjk + ".map", "-hitag"}, "5\n", HITAG + SECTOR_1, 0},
        {{emoji, "-hitag", "-lotag"}, "5 6\n", LOTAG + SECTOR_0 + SECTOR_2 + HITAG + SECTOR_2, 0},
        {{cyrillic + " " + cjk + emoji, "-lotag"}, "5\n", "Bad File: " + bad, 1},
        {{cjk + cyrillic, "-lotag"}, "5\n", CANNOT_OPEN, 1},
    };
    for (const Case& c : cases) {
        expect_runs(c);
    }
}

#ifndef _WIN32
// The descriptors that a caller hands the tool, as they come: non-blocking,
// slow, full, limited, closed, gone, or shared with the map.

TEST_F(EndToEnd, OutputToANonBlockingPipeWithASlowReaderArrivesWhole) {
    write_full_map();
    test::ChildSetup setup;
    setup.nonblocking_output = true;
    test::Subprocess child(TOOL, {"full", "-lotag", "-hitag"}, dir.path().string(), setup);
    child.write_input("5 5\n");
    child.close_input();
    // Long enough for the tool to fill the pipe and find it full.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string expected = in_process({"full", "-lotag", "-hitag"}, "5 5\n");
    ASSERT_GT(expected.size(), std::size_t{100000}) << "more than a pipe holds";
    EXPECT_EQ(child.read_all(), expected);
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(EndToEnd, OutputThatCannotBeDeliveredInFullFailsTheRun) {
    write_full_map();
    const std::string report = in_process({"full", "-lotag", "-hitag"}, "5 5\n");
    constexpr std::size_t limit = std::size_t{50} * 1024;
    const std::string out = dir.file("out.txt");
    struct OutputCase {
        const char* what;
        test::ChildSetup setup;
        std::string delivered;  // what the output file holds afterwards
    };
    std::vector<OutputCase> cases(3);
    cases[0] = {"a full device", {}, ""};
    cases[0].setup.output_file = "/dev/full";
    cases[1] = {"a file-size limit, SIGXFSZ ignored", {}, report.substr(0, limit)};
    cases[1].setup.output_file = out;
    cases[1].setup.file_size_limit = limit;
    cases[1].setup.ignored_signals = {SIGXFSZ};
    cases[2] = {"standard output closed", {}, ""};
    cases[2].setup.output_closed = true;
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(out, "");
        test::Subprocess child(TOOL, {"full", "-lotag", "-hitag"}, dir.path().string(), c.setup);
        child.write_input("5 5\n");
        child.close_input();
        EXPECT_EQ(child.wait(), 1);
        EXPECT_EQ(test::read_file(out), c.delivered);
    }
}

// The reader takes the first prompt and goes before the answer comes.
TEST_F(EndToEnd, AReaderThatGoesAwayEndsTheRunAsTheSignalSays) {
    const std::pair<bool, int> cases[] = {
        // Ignored, the signal leaves the failed write to the tool: status 1.
        {true, 1},
        // Otherwise the tool ends by it, as every filter does.
        {false, 128 + SIGPIPE},
    };
    for (const auto& [ignored, status] : cases) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it comes");
        test::ChildSetup setup;
        if (ignored) {
            setup.ignored_signals = {SIGPIPE};
        }
        test::Subprocess child(TOOL, {"level", "-lotag", "-hitag"}, dir.path().string(), setup);
        ASSERT_EQ(child.read_until(LOTAG, std::chrono::seconds(20)), LOTAG);
        child.close_output();
        child.write_input("5 5\n");
        child.close_input();
        EXPECT_EQ(child.wait(), status);
    }
}

TEST_F(EndToEnd, AnAnswerThatArrivesLateOnANonBlockingInputIsActedOn) {
    test::ChildSetup setup;
    setup.nonblocking_input = true;
    const std::string transcript = in_process({"level", "-lotag", "-hitag"}, "5\n6\n");
    test::Subprocess child(TOOL, {"level", "-lotag", "-hitag"}, dir.path().string(), setup);
    const std::chrono::seconds patience(20);
    ASSERT_EQ(child.read_until(LOTAG, patience), LOTAG);
    // The tool is at its read by now, finding nothing there yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.write_input("5\n");
    ASSERT_EQ(child.read_until(HITAG, patience), through_hitag_prompt(transcript));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.write_input("6\n");
    child.close_input();
    EXPECT_EQ(child.read_all(), transcript);
    EXPECT_EQ(child.wait(), 0);
}

// The map read from a stream that cannot seek, so that its 16 skipped bytes
// are read: answers that follow its walls in the same stream stay for the
// searches.
TEST_F(EndToEnd, TheMapAndTheAnswersCanShareOneStream) {
    const std::string map = test::read_file(dir.file("level.map"));
    const Case cases[] = {
        {{"/dev/./stdin", "-lotag"}, map + "5\n", in_process({"level.map", "-lotag"}, "5\n"), 0},
        {{"/dev/./stdin", "-hitag", "-lotag"}, map + "5 6", in_process({"level.map", "-hitag", "-lotag"}, "5 6"), 0},
    };
    for (const Case& c : cases) {
        expect_runs(c);
    }
}

// Opens the FIFO `path` for writing once its reader has opened it, or fails
// after a while: a plain open would wait for ever on a tool that never opens it.
int open_fifo_for_writing(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(EndToEnd, AMapOnAFifoLoads) {
    const std::string map = test::read_file(dir.file("level.map"));
    ASSERT_LT(map.size(), std::size_t{PIPE_BUF}) << "written to the FIFO in one piece";
    ASSERT_EQ(::mkfifo(dir.file("stream.map").c_str(), 0600), 0);
    test::Subprocess child(TOOL, {"stream", "-lotag"}, dir.path().string());
    const int fifo = open_fifo_for_writing(dir.file("stream.map"));
    ASSERT_GE(fifo, 0);
    EXPECT_EQ(::write(fifo, map.data(), map.size()), static_cast<ssize_t>(map.size()));
    ::close(fifo);
    child.write_input("5\n");
    child.close_input();
    EXPECT_EQ(child.read_all(), in_process({"level.map", "-lotag"}, "5\n"));
    EXPECT_EQ(child.wait(), 0);
}
#endif

}  // namespace
}  // namespace tagfind
