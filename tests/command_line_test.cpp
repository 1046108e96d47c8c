#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "map_writer.h"
#include "tag_search.h"
#include "test_files.h"
#include "user_texts.h"

namespace tagfind {
namespace {

TEST(MatchesOption, FoldsOnlyTheCapitalsAToZ) {
    const std::pair<const char*, bool> cases[] = {
        {"-lotag", true}, {"-LOTAG", true},  {"-LoTaG", true},   {"-lotaG", true},     {"-lotags", false},
        {"-lota", false}, {"lotag", false},  {"--lotag", false}, {"-lotag ", false},   {" -lotag", false},
        {"", false},      {"-hitag", false}, {"_lotag", false},  {"-l\xD6tag", false}, {"-lotag\xFF", false},
    };
    for (const auto& [word, matches] : cases) {
        EXPECT_EQ(matches_option(word, "-lotag"), matches) << word;
    }
    // Bytes above 127 are not letters to fold, whatever a locale says.
    EXPECT_TRUE(matches_option("\xC4", "\xC4"));
    EXPECT_FALSE(matches_option("\xC4", "\xE4"));
}

TEST(ChooseMode, FollowsTheDecisionTable) {
    using Args = std::vector<std::string_view>;
    const std::pair<Args, std::optional<SearchMode>> cases[] = {
        {{}, std::nullopt},
        {{"level"}, std::nullopt},
        {{"level", "-lotag"}, SearchMode::lotag_only},
        {{"level", "-HITAG"}, SearchMode::hitag_only},
        {{"level", "-other"}, std::nullopt},
        {{"level", "-lotag", "-hitag"}, SearchMode::both},
        {{"level", "-lotag", "-lotag"}, SearchMode::both},
        {{"level", "-Lotag", "anything"}, SearchMode::both},
        {{"level", "-hitag", "-lotag"}, SearchMode::both},
        {{"level", "-hitag", "-LOTAG"}, SearchMode::both},
        {{"level", "-hitag", "-hitag"}, std::nullopt},
        {{"level", "-hitag", "other"}, std::nullopt},
        {{"level", "-other", "-lotag"}, std::nullopt},
        {{"level", "-lotag", "-hitag", "-lotag"}, std::nullopt},
        {{"level", "-lotag", "-hitag", "-lotag", "x"}, std::nullopt},
        // The first argument is always the map's name.
        {{"-lotag", "-hitag"}, SearchMode::hitag_only},
        {{"-lotag", "level"}, std::nullopt},
    };
    for (const auto& [args, mode] : cases) {
        std::string shown;
        for (std::string_view a : args) {
            shown += " " + std::string(a);
        }
        EXPECT_EQ(choose_mode(args), mode) << "args:" << shown;
    }
}

class Run : public ::testing::Test {
protected:
    test::TempDir dir;

    // cppcheck does not see the reads of these fields inside GoogleTest's assertions.
    struct Outcome {
        int status;          // cppcheck-suppress unusedStructMember
        std::string output;  // cppcheck-suppress unusedStructMember
    };

    Outcome run_with(const std::vector<std::string>& args, const std::string& input) {
        const std::vector<std::string_view> views(args.begin(), args.end());
        MemorySource source(input);
        CharStream in(source);
        MemorySink out;
        const int status = run(views, in, out);
        EXPECT_EQ(out.flushed(), out.text()) << "everything is out when the run ends";
        return {status, out.text()};
    }
};

TEST_F(Run, RefusedCommandLinesWriteTheUsageLineAndOpenNoFile) {
    // The map exists and is bad, so an attempt to open it would show.
    const std::string map = dir.file("bad.map");
    test::write_file(map, "not a map");
    const std::vector<std::string> refused[] = {
        {}, {map}, {map, "-lotag", "-hitag", "-lotag"}, {map, "-hitag", "-hitag"}, {map, "-x"}, {map, "-x", "-lotag"},
    };
    for (const auto& args : refused) {
        const Outcome outcome = run_with(args, "5\n");
        EXPECT_EQ(outcome.output, test::USAGE_TEXT);
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST_F(Run, AFailedLoadWritesOnlyItsMessage) {
    test::write_file(dir.file("bad.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
    Outcome outcome = run_with({dir.file("bad.map"), "-lotag", "-hitag"}, "5\n");
    EXPECT_EQ(outcome.output, "Bad File: " + dir.file("bad.map"));
    EXPECT_EQ(outcome.status, 1);

    outcome = run_with({dir.file("absent.map"), "-hitag"}, "5\n");
    EXPECT_EQ(outcome.output, "Cannot open that file");
    EXPECT_EQ(outcome.status, 1);
}

TEST_F(Run, ALoadedMapIsSearchedInTheModeAsked) {
    test::write_file(dir.file("level.map"), map_writer::map_file({{0, 4, 5, 6}, {0, 2, 6, 5}}, {{2048, -1024}}));
    const std::string lotag_5 = "    SECTOR 0 contains 4 walls and has co-ords: 2048, -1024\n";
    const std::string hitag_5 = "    SECTOR 1 contains 2 walls and has co-ords: 2048, -1024\n";
    const std::string lotag(test::LOTAG_PROMPT_TEXT);
    const std::string hitag(test::HITAG_PROMPT_TEXT);

    Outcome outcome = run_with({dir.file("level.map"), "-LOTAG"}, "5\n");
    EXPECT_EQ(outcome.output, lotag + lotag_5);
    EXPECT_EQ(outcome.status, 0);

    outcome = run_with({dir.file("level.map"), "-hitag", "-lotag"}, "5 5\n");
    EXPECT_EQ(outcome.output, lotag + lotag_5 + hitag + hitag_5);
    EXPECT_EQ(outcome.status, 0);
}

}  // namespace
}  // namespace tagfind
