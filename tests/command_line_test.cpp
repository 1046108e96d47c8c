/*
 * Checks how a command line is turned into a search mode, and how a whole run then behaves from
 * its arguments to its exit status. Option matching and the mode table are tested on their own
 * first. The later tests go through run() with real map files in a temporary folder, and with
 * input and output held in memory or played from a script. Expected text comes from the shared
 * text constants and report_line, or from calling search_tags directly on the same map.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console_doubles.h"
#include "in_process.h"
#include "map_writer.h"
#include "recording_observer.h"
#include "tag_search.h"
#include "test_files.h"
#include "user_texts.h"

namespace tagfind {
namespace {

TEST(MatchesOption, FoldsOnlyTheCapitalsAToZ) {
    // Most rejected words are a near miss: a letter too many or too few, a missing or doubled
    // hyphen, or a space at either end. They show that the whole word must match, not a prefix or
    // a trimmed form.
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
    // These two bytes differ by 0x20, just as 'A' and 'a' do, so folding by that bit without
    // checking the range A to Z would make them equal.
    EXPECT_FALSE(matches_option("\xC4", "\xE4"));
}

TEST(ChooseMode, FollowsTheDecisionTable) {
    using Args = std::vector<std::string>;
    // With two arguments the second alone picks the mode. With three, -lotag in second place gives
    // both searches whatever the third is, while -hitag needs -lotag after it. Four or more are
    // refused.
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
        for (const std::string& a : args) {
            shown += " " + a;
        }
        EXPECT_EQ(choose_mode(test::command_line(args)), mode) << "args:" << shown;
    }
}

// A run on map files, in a fresh map; returns its exit status.
int run_files(const std::vector<std::string>& args, CharStream& in, TextSink& out) {
    const auto map = std::make_unique<MapData>();
    MapFiles files;
    return run(test::command_line(args), files, *map, in, out).status;
}

// GoogleTest builds a new fixture for each test, so a level.map written by one test is not there
// for the next.
class Run : public ::testing::Test {
protected:
    test::TempDir dir;

    // cppcheck does not see the reads of these fields inside GoogleTest's assertions.
    struct Outcome {
        // 0 when the searches ran and their output was delivered; 1 for a refused command line, a
        // map that did not load, or output that failed.
        int status;          // cppcheck-suppress unusedStructMember
        std::string output;  // cppcheck-suppress unusedStructMember
    };

    Outcome run_with(const std::vector<std::string>& args, const std::string& input) {
        MemorySource source(input);
        CharStream in(source);
        MemorySink out;
        const int status = run_files(args, in, out);
        // A run that returned without a last flush would fail here, in whichever test called this
        // helper.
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
        // A failed load ends with status 1 too, so only the text shows that the command line was
        // refused before the map was touched.
        EXPECT_EQ(outcome.output, test::USAGE_TEXT);
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST_F(Run, AFailedLoadWritesOnlyItsMessage) {
    // This file opens but is refused as a map, while absent.map below does not exist; each cause
    // has its own message.
    test::write_file(dir.file("bad.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
    Outcome outcome = run_with({dir.file("bad.map"), "-lotag", "-hitag"}, "5\n");
    // The name appears as it was given, folder included. Exact equality also rules out a prompt
    // before or after the message.
    EXPECT_EQ(outcome.output, "Bad File: " + dir.file("bad.map"));
    EXPECT_EQ(outcome.status, 1);

    outcome = run_with({dir.file("absent.map"), "-hitag"}, "5\n");
    EXPECT_EQ(outcome.output, "Cannot open that file");
    EXPECT_EQ(outcome.status, 1);
}

// A map that loads is searched in the mode that the options ask for, and the
// run prints what those searches print, nothing before and nothing after.
TEST_F(Run, ALoadedMapIsSearchedInTheModeAsked) {
    // Sector 0 has lotag 5 and hitag 6, sector 1 the reverse. The answer 5 thus finds sector 0 by
    // lotag and sector 1 by hitag, so a run in the wrong mode prints something else.
    const std::string bytes = map_writer::map_file({{0, 4, 5, 6}, {0, 2, 6, 5}}, {{2048, -1024}});
    test::write_file(dir.file("level.map"), bytes);
    const auto map = std::make_unique<MapData>();
    ASSERT_EQ(test::read_map_bytes(bytes, *map).status, LoadStatus::loaded);
    struct Case {
        std::vector<std::string> options;
        SearchMode mode;
        std::string input;
    };
    const Case cases[] = {
        {{"-LOTAG"}, SearchMode::lotag_only, "5\n"},
        {{"-hitag"}, SearchMode::hitag_only, "5\n"},
        {{"-hitag", "-lotag"}, SearchMode::both, "5 5\n"},
        {{"-lotag", "anything"}, SearchMode::both, "6\n5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        MemorySource source(c.input);
        CharStream in(source);
        MemorySink searched;
        // The expected output comes from the search itself, so this test holds whatever the report
        // looks like and checks only what run() adds or leaves out.
        search_tags(*map, c.mode, in, searched);

        std::vector<std::string> args = {dir.file("level.map")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome outcome = run_with(args, c.input);
        EXPECT_EQ(outcome.output, searched.text());
        EXPECT_EQ(outcome.status, 0);
    }
}

// The observer's offsets are those of the run's whole output, and a run that
// does not search tells it nothing.
TEST_F(Run, TellsTheObserverWhereTheSearchesWroteInItsOutput) {
    const std::vector<map_writer::SectorFields> sectors = {{0, 4, 5, 6}, {0, 2, 6, 5}};
    const std::vector<map_writer::WallFields> walls = {{2048, -1024}};
    test::write_file(dir.file("level.map"), map_writer::map_file(sectors, walls));
    struct Case {
        std::vector<std::string> args;
        // The pieces of output the observer must hear of, in order; empty when no search runs.
        std::vector<std::string> told;
    };
    const std::string lotag(test::LOTAG_PROMPT_TEXT);
    const std::string hitag(test::HITAG_PROMPT_TEXT);
    // The first case names -hitag first, yet the lotag search still comes first: its prompt,
    // sector 0, the hitag prompt, sector 1.
    const Case cases[] = {
        {{dir.file("level.map"), "-hitag", "-lotag"},
         {lotag, test::report_line(0, sectors[0], walls), hitag, test::report_line(1, sectors[1], walls)}},
        {{dir.file("level.map"), "-hitag"}, {hitag, test::report_line(1, sectors[1], walls)}},
        {{dir.file("level.map")}, {}},
        {{dir.file("absent.map"), "-lotag"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        MemorySource source("5 5\n");
        CharStream in(source);
        MemorySink out;
        test::RecordingObserver observer;
        const auto map = std::make_unique<MapData>();
        MapFiles files;
        run(test::command_line(c.args), files, *map, in, out, &observer);
        // This must stop the test on a mismatch, because the loop below indexes the observer's
        // pieces by the expected count.
        ASSERT_EQ(observer.pieces.size(), c.told.size());
        std::string pieces;
        for (std::size_t i = 0; i < c.told.size(); ++i) {
            // Each piece starts where the previous ones end: the first at 0, the second at the
            // length of the first prompt. No gap or overlap is allowed.
            EXPECT_EQ(observer.pieces[i].offset, pieces.size());
            EXPECT_EQ(out.text().substr(observer.pieces[i].offset, observer.pieces[i].length), c.told[i]);
            pieces += c.told[i];
        }
        // Runs that do not search still write a usage line or an error message, which the observer
        // is not told of, so the totals agree only when a search ran.
        if (!c.told.empty()) {
            EXPECT_EQ(out.text(), pieces);
        }
    }
}

TEST_F(Run, InputThatHasEndedIsReadOnceForBothSearches) {
    // Both tags are 0, so the sector would be reported if ended input were taken for the answer 0.
    // Only the two prompts may come out.
    test::write_file(dir.file("level.map"), map_writer::map_file({{0, 4, 0, 0}}, {{2048, -1024}}));
    test::EndedInput source;
    CharStream in(source);
    MemorySink out;
    EXPECT_EQ(run_files({dir.file("level.map"), "-lotag", "-hitag"}, in, out), 0);
    EXPECT_EQ(out.text(), std::string(test::LOTAG_PROMPT_TEXT) + std::string(test::HITAG_PROMPT_TEXT));
    // The second search must not wait on a console that has already ended.
    EXPECT_EQ(source.reads(), 1);
}

TEST_F(Run, OutputThatCannotBeDeliveredFailsTheRunAndChangesNothingElse) {
    // Both tags are 5, so each search the options ask for has a report to write after its prompt.
    test::write_file(dir.file("level.map"), map_writer::map_file({{0, 4, 5, 5}}, {{2048, -1024}}));
    test::write_file(dir.file("old.map"), map_writer::header(6) + map_writer::le16(0) + map_writer::le16(0));
    const std::string input = "5 5 rest";
    struct Case {
        std::vector<std::string> args;
        int status_delivered;
        std::string rest;  // what the run leaves of `input`
    };
    // Two searches consume "5 5" and leave " rest"; one search consumes the first 5 only. A
    // refused map or command line reads no input at all.
    const Case cases[] = {
        {{dir.file("level"), "-lotag", "-hitag"}, 0, " rest"},
        {{dir.file("level"), "-hitag"}, 0, " 5 rest"},
        {{dir.file("old"), "-lotag"}, 1, input},
        {{dir.file("level")}, 1, input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        const std::vector<std::string>& args = c.args;

        // The same run with a sink that takes everything gives the reference text, and confirms
        // what should be left of the input.
        MemorySource delivered_input(input);
        CharStream delivered_in(delivered_input);
        MemorySink delivered;
        EXPECT_EQ(run_files(args, delivered_in, delivered), c.status_delivered);
        EXPECT_EQ(test::rest_of(delivered_in), c.rest);

        // The descriptor fails for good at its second write, and then at its first.
        for (const std::size_t good_writes : {1U, 0U}) {
            SCOPED_TRACE(good_writes);
            // The largest size_t lets a good write take all it is offered, so the failure falls
            // exactly between two writes.
            std::vector<test::Step> script(good_writes, test::take(static_cast<std::size_t>(-1)));
            script.push_back(test::fail(EPIPE));
            test::ScriptedDescriptor descriptor(script);
            DescriptorSink out(descriptor);
            MemorySource source(input);
            CharStream in(source);
            // The first two cases would end with 0 if delivered, so here the failure alone makes
            // the status 1. The last two end with 1 either way.
            EXPECT_EQ(run_files(args, in, out), 1);
            // The answers are read and the searches run as when the output is delivered.
            EXPECT_EQ(test::rest_of(in), c.rest);
            const std::string& text = delivered.text();
            // The comparison covers only as many bytes as were delivered, so it passes when they
            // are the beginning of the full output, including when there are none.
            EXPECT_EQ(text.compare(0, descriptor.written().size(), descriptor.written()), 0)
                << "what was delivered is the output up to the failure";
        }
    }
}

}  // namespace
}  // namespace tagfind
