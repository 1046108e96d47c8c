#include "tag_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console_doubles.h"
#include "map_writer.h"
#include "recording_observer.h"
#include "test_files.h"
#include "user_texts.h"

namespace tagfind {
namespace {

using map_writer::SectorFields;
using map_writer::WallFields;

// NOLINTBEGIN(cert-err58-cpp): short texts made before the tests run; a throw there ends the
// test program, as it should.
const std::string LOTAG(test::LOTAG_PROMPT_TEXT);
const std::string HITAG(test::HITAG_PROMPT_TEXT);
// NOLINTEND(cert-err58-cpp)

struct ValueCase {
    std::string input;
    bool found;
    std::int32_t value;  // what the value is afterwards; it starts as UNTOUCHED
    std::string rest;
};

constexpr std::int32_t UNTOUCHED = 4242;

// NOLINTNEXTLINE(cert-err58-cpp): the cases copy short literals; a throw there ends the test run, as it should.
const ValueCase VALUE_CASES[] = {
    {"5\n", true, 5, "\n"},
    {" \t\n\v\f\r\n\n42x", true, 42, "x"},
    {"+7 8", true, 7, " 8"},
    {"-1\n", true, -1, "\n"},
    {"007", true, 7, ""},
    {"12 34\n", true, 12, " 34\n"},
    {"1.5", true, 1, ".5"},
    {"0x10", true, 0, "x10"},
    {"-0", true, 0, ""},
    {"2147483647", true, INT32_MAX, ""},
    {"2147483648", true, INT32_MAX, ""},
    {"4294967297", true, INT32_MAX, ""},
    {"-2147483648", true, INT32_MIN, ""},
    {"-2147483649", true, INT32_MIN, ""},
    {"-4294967295 9", true, INT32_MIN, " 9"},
    {"99999999999999999999999999999999\n", true, INT32_MAX, "\n"},
    {"", false, UNTOUCHED, ""},
    {"\n\n \t", false, UNTOUCHED, ""},
    {"abc", false, UNTOUCHED, "abc"},
    {"-", false, UNTOUCHED, ""},
    {"-x", false, UNTOUCHED, "x"},
    {"+-5", false, UNTOUCHED, "-5"},
    {"- 5", false, UNTOUCHED, " 5"},
    {"--5", false, UNTOUCHED, "-5"},
    {std::string("\0 5", 3), false, UNTOUCHED, std::string("\0 5", 3)},
    {"\xA0"
     "5",
     false, UNTOUCHED,
     "\xA0"
     "5"},
    {"\x1C"
     "5",
     false, UNTOUCHED,
     "\x1C"
     "5"},
};

TEST(ReadValue, ReadsAsPercentDDoes) {
    // Delivered a byte at a time too, so that every character meets a refill.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
        for (const ValueCase& c : VALUE_CASES) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            MemorySource source(c.input, chunk);
            CharStream in(source);
            std::int32_t value = UNTOUCHED;
            EXPECT_EQ(read_value(in, value), c.found);
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(test::rest_of(in), c.rest);
        }
    }
}

TEST(ReadValue, HandlesInputLongerThanItsBuffer) {
    const std::string blanks(3 * CharStream::BUFFER_SIZE + 17, '\n');
    const std::string digits(1000003, '9');
    const std::string input = blanks + "-" + digits + "!" + blanks + "123";
    MemorySource source(input);
    CharStream in(source);
    std::int32_t value = 0;
    ASSERT_TRUE(read_value(in, value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_EQ(in.peek(), '!');
    in.advance();
    ASSERT_TRUE(read_value(in, value));
    EXPECT_EQ(value, 123);
}

// White space is skipped in blocks where a whole block is white space, so the
// first other character must stop the skip wherever it falls in or across them.
TEST(ReadValue, StopsAtTheFirstOtherCharacterWhereverItFalls) {
    const std::string white = " \t\n\v\f\r";
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, static_cast<std::size_t>(-1)}) {
        for (std::size_t lead = 0; lead < 200; ++lead) {
            std::string blanks;
            for (std::size_t i = 0; i < lead; ++i) {
                blanks += white[i % white.size()];
            }
            SCOPED_TRACE(std::to_string(lead) + " blanks, chunk " + std::to_string(chunk));
            // A byte that "%d" does not skip (a space in some code pages), then blanks and a number.
            const std::string stop = "\xA0" + std::string(100, ' ') + "5";
            const std::string refused_input = blanks + stop;
            std::string accepted_input = blanks;
            accepted_input += "-42";
            accepted_input += blanks;
            MemorySource refused(refused_input, chunk);
            CharStream in(refused);
            std::int32_t value = UNTOUCHED;
            EXPECT_FALSE(read_value(in, value));
            EXPECT_EQ(value, UNTOUCHED);
            EXPECT_EQ(test::rest_of(in), stop);

            MemorySource accepted(accepted_input, chunk);
            CharStream in2(accepted);
            EXPECT_TRUE(read_value(in2, value));
            EXPECT_EQ(value, -42);
            EXPECT_EQ(test::rest_of(in2), blanks);
        }
    }
}

// What "%d" writes for `number`.
std::string printf_decimal(std::int32_t number) {
    std::array<char, 16> text{};
    const int length = std::snprintf(text.data(), text.size(), "%d", static_cast<int>(number));
    return std::string(text.data(), static_cast<std::size_t>(length));
}

// What put_decimal writes for `number`, checked to stay within 11 characters
// and to leave every byte after its end as it was.
std::string put_decimal_text(std::int32_t number) {
    std::array<char, 24> text{};
    text.fill('#');
    const char* const end = put_decimal(text.data(), number);
    const auto length = static_cast<std::size_t>(end - text.data());
    EXPECT_LE(length, 11U) << number;
    EXPECT_EQ(std::string(text.data() + length, text.size() - length), std::string(text.size() - length, '#'))
        << number;
    return std::string(text.data(), length);
}

TEST(PutDecimal, WritesAsPercentDDoesAtEveryBoundary) {
    std::vector<std::int32_t> numbers = {
        0, 1, -1, 9, -9, 10, -10, 99, -99, 100, -100, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    // Every power of ten and the number below it, of either sign.
    for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
        for (const std::int64_t n : {power - 1, power, power + 1}) {
            numbers.push_back(static_cast<std::int32_t>(n));
            numbers.push_back(static_cast<std::int32_t>(-n));
        }
    }
    for (const std::int32_t n : numbers) {
        EXPECT_EQ(put_decimal_text(n), printf_decimal(n));
    }
}

TEST(PutDecimal, WritesAsPercentDDoesOverASeededSweep) {
    // The width is drawn first, so that short numbers come up as often as long ones.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): a fixed seed, so that a failure repeats.
    std::mt19937 random(20240610U);
    std::uniform_int_distribution<int> bits(0, 32);
    std::uniform_int_distribution<std::uint32_t> any;
    int mismatches = 0;
    for (int i = 0; i < 3000000; ++i) {
        const int width = bits(random);
        const std::uint32_t pattern = width == 0 ? 0U : any(random) >> (32 - width);
        // Two's complement, written out so that every pattern has its number.
        const std::int32_t n = pattern < 0x80000000U ? static_cast<std::int32_t>(pattern)
                                                     : static_cast<std::int32_t>(pattern - 0x80000000U) + INT32_MIN;
        const std::int32_t number = (any(random) & 1U) != 0 && n != INT32_MIN ? -n : n;
        const std::string expected = printf_decimal(number);
        const std::string got = put_decimal_text(number);
        if (got != expected && ++mismatches <= 5) {
            ADD_FAILURE() << number << ": wrote \"" << got << "\", not \"" << expected << "\"";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::unique_ptr<MapData> make_map(const std::vector<SectorFields>& sectors, const std::vector<WallFields>& walls) {
    auto map = std::make_unique<MapData>();
    EXPECT_EQ(test::read_map_bytes(map_writer::map_file(sectors, walls), *map).status, LoadStatus::loaded);
    return map;
}

// A map as written and as loaded, with the tests' own spelling of each
// sector's line, apart from the tool's.
struct WrittenMap {
    WrittenMap(std::vector<SectorFields> sector_list, std::vector<WallFields> wall_list)
        : sectors(std::move(sector_list)), walls(std::move(wall_list)), map(make_map(sectors, walls)) {}

    std::string line(int index) const {
        return test::report_line(index, sectors[static_cast<std::size_t>(index)], walls);
    }

    std::vector<SectorFields> sectors;
    std::vector<WallFields> walls;
    std::unique_ptr<MapData> map;
};

// The line that the report prints for the sector at `index`.
std::string printed_line(int index, const MapData& map) {
    MemorySink out;
    Report report(out);
    report.add_line(report_line(map, index));
    report.write_out();
    return out.text();
}

TEST(ReportLine, FormatsTheFourNumbers) {
    std::vector<WallFields> walls(10);
    walls[0] = {2048, -1024};
    walls[3] = {INT32_MIN, INT32_MAX};
    // Every width of number, both signs, a first wall beyond the file's walls and one outside the table.
    const WrittenMap written(
        {{0, 4, 0, 0}, {3, -5, 0, 0}, {0, 0, 0, 0}, {9, 32767, 0, 0}, {-32768, -32768, 0, 0}, {3, 1023, 0, 0}}, walls);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(printed_line(i, *written.map), written.line(i));
    }
    // The longest line of either form fits the room that a line is given.
    const std::vector<WallFields> widest = {{INT32_MIN, INT32_MIN}};
    EXPECT_LE(test::report_line(SECTOR_CAPACITY - 1, {0, -32768, 0, 0}, widest).size(), LONGEST_REPORT_LINE);
    EXPECT_LE(test::report_line(SECTOR_CAPACITY - 1, {-32768, -32768, 0, 0}, widest).size(), LONGEST_REPORT_LINE);
}

TEST(ReportLine, FirstWallIsBoundedByTheWallTableNotByTheWallCount) {
    // An entry the file never filled holds zeros, the last one of the table too.
    const WrittenMap written({{0, 1, 0, 0}, {1, 1, 0, 0}, {8191, 1, 0, 0}, {8192, 1, 0, 0}, {-1, 1, 0, 0}}, {{1, 2}});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(printed_line(i, *written.map), written.line(i));
    }

    std::vector<WallFields> full(WALL_CAPACITY);
    full.back() = {-7, 7};
    const WrittenMap last({{8191, 1, 0, 0}}, full);
    EXPECT_EQ(printed_line(0, *last.map), last.line(0));
}

class Search : public ::testing::Test {
protected:
    // Sectors 0 and 2 carry lotag 5, sector 1 hitag 5, sector 3 both tags -1.
    WrittenMap written{{{0, 3, 5, 0}, {1, 4, 0, 5}, {2, 5, 5, 6}, {3, 6, -1, -1}},
                       {{10, 11}, {20, 21}, {30, 31}, {40, 41}}};
    const MapData* map = written.map.get();
    std::string line0 = written.line(0);
    std::string line1 = written.line(1);
    std::string line2 = written.line(2);
    std::string line3 = written.line(3);

    std::string run(SearchMode mode, const std::string& input) {
        MemorySource source(input);
        CharStream in(source);
        MemorySink out;
        search_tags(*map, mode, in, out);
        return out.text();
    }
};

TEST_F(Search, ListsEveryMatchInAscendingOrder) {
    EXPECT_EQ(run(SearchMode::lotag_only, "5\n"), LOTAG + line0 + line2);
    EXPECT_EQ(run(SearchMode::hitag_only, "5\n"), HITAG + line1);
    EXPECT_EQ(run(SearchMode::hitag_only, "+5"), HITAG + line1);
    EXPECT_EQ(run(SearchMode::lotag_only, "-1"), LOTAG + line3);
    EXPECT_EQ(run(SearchMode::lotag_only, "\n\n   \t 5 junk"), LOTAG + line0 + line2);
}

// The scan compares a tag's two bytes where the record holds them: a tag
// that shares only one byte with the answer, or sits in the other field,
// must not match.
TEST(SearchBytes, ATagMatchesOnlyWithBothItsBytes) {
    const std::vector<std::int16_t> tags = {5, 0x0105, 0x0500, -251, 0x0505, -32768, 32767, -1, 0, 0x7F05};
    std::vector<SectorFields> sectors;
    for (const std::int16_t tag : tags) {
        // The hitag is the lotag's bytes swapped, so neither search can meet the other's field.
        const auto bits = static_cast<std::uint16_t>(tag);
        const auto swapped = static_cast<std::uint16_t>((bits & 0xFFU) << 8U | bits >> 8U);
        sectors.push_back({0, 1, tag, static_cast<std::int16_t>(swapped < 0x8000U ? swapped : swapped - 0x10000)});
    }
    const WrittenMap written(sectors, {{7, -7}});
    const MapData* const map = written.map.get();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::string line = written.line(static_cast<int>(i));
        const std::string answer = std::to_string(tags[i]) + "\n";
        MemorySource source(answer);
        CharStream in(source);
        MemorySink out;
        search_tags(*map, SearchMode::lotag_only, in, out);
        EXPECT_EQ(out.text(), LOTAG + line) << tags[i];
    }
}

TEST_F(Search, NoMatchWritesOnlyThePrompt) {
    for (const char* input : {"7\n", "65541\n", "-65531\n", "2147483647\n", "4294967301\n"}) {
        EXPECT_EQ(run(SearchMode::lotag_only, input), LOTAG) << input;
    }
}

TEST_F(Search, BothRunsTheLotagSearchFirstWithItsOwnAnswer) {
    const std::string expected = LOTAG + line0 + line2 + HITAG + line2;
    EXPECT_EQ(run(SearchMode::both, "5\n6\n"), expected);
    // The stream is not read line by line: two numbers on one line answer both
    // prompts.
    EXPECT_EQ(run(SearchMode::both, "5 6\n"), expected);
    EXPECT_EQ(run(SearchMode::both, "-1\n-1\n"), LOTAG + line3 + HITAG + line3);
}

TEST_F(Search, AFailedReadKeepsTheEarlierAnswer) {
    const std::string expected = LOTAG + line0 + line2 + HITAG + line1;
    EXPECT_EQ(run(SearchMode::both, "5abc\n6\n"), expected);
    EXPECT_EQ(run(SearchMode::both, "5"), expected);
    EXPECT_EQ(run(SearchMode::both, "5\n-\n"), expected);
}

TEST_F(Search, NothingIsListedBeforeAnyNumberWasRead) {
    const std::string prompts = LOTAG + HITAG;
    for (const char* input : {"", "abc\n5\n", "\n\n", "-"}) {
        EXPECT_EQ(run(SearchMode::both, input), prompts) << input;
    }
    // A sector whose tag is zero is not listed either: no value means no value,
    // not zero.
    EXPECT_EQ(run(SearchMode::hitag_only, "x"), HITAG);
}

// A piece that a search is to tell of: the prompt of `field`'s search, or
// the line of `sector`.
struct Expected {
    TagField field;
    std::optional<int> sector;
};

// The numbers that the line of `sector` says, as the map was written.
void expect_numbers(const ReportLine& line, int sector, const WrittenMap& written) {
    const SectorFields& fields = written.sectors[static_cast<std::size_t>(sector)];
    EXPECT_EQ(line.sector, sector);
    EXPECT_EQ(line.wall_count, fields.wall_count);
    EXPECT_EQ(line.first_wall, fields.first_wall);
    const bool in_table = fields.first_wall >= 0 && fields.first_wall < WALL_CAPACITY;
    EXPECT_EQ(line.has_co_ords, in_table);
    const auto first = static_cast<std::size_t>(fields.first_wall);
    const WallFields wall = in_table && first < written.walls.size() ? written.walls[first] : WallFields{};
    EXPECT_EQ(line.x, wall.x);
    EXPECT_EQ(line.y, wall.y);
}

// What was told is `expected`, piece by piece, each where `output` holds its
// text, one straight after the other from the first byte to the last.
void expect_told(const std::string& output, const std::vector<test::ToldPiece>& told,
                 const std::vector<Expected>& expected, const WrittenMap& written) {
    ASSERT_EQ(told.size(), expected.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const test::ToldPiece& piece = told[i];
        EXPECT_EQ(piece.field, expected[i].field);
        EXPECT_EQ(piece.offset, at);
        ASSERT_LE(piece.length, output.size() - std::min(piece.offset, output.size()));
        const std::string text = output.substr(piece.offset, piece.length);
        if (expected[i].sector) {
            ASSERT_TRUE(piece.line.has_value());
            EXPECT_EQ(text, written.line(*expected[i].sector));
            expect_numbers(*piece.line, *expected[i].sector, written);
        } else {
            EXPECT_FALSE(piece.line.has_value());
            EXPECT_EQ(text, expected[i].field == TagField::lotag ? LOTAG : HITAG);
        }
        at = piece.offset + piece.length;
    }
    EXPECT_EQ(at, output.size());
}

TEST_F(Search, TellsTheObserverWhereEachPromptAndLineLies) {
    constexpr TagField L = TagField::lotag;
    constexpr TagField H = TagField::hitag;
    struct Case {
        SearchMode mode;
        std::string input;
        std::vector<Expected> told;
    };
    const Case cases[] = {
        {SearchMode::both, "5\n6\n", {{L, {}}, {L, 0}, {L, 2}, {H, {}}, {H, 2}}},
        // The hitag search compares the lotag search's number again.
        {SearchMode::both, "5 junk", {{L, {}}, {L, 0}, {L, 2}, {H, {}}, {H, 1}}},
        {SearchMode::both, "-1 -1", {{L, {}}, {L, 3}, {H, {}}, {H, 3}}},
        {SearchMode::both, "", {{L, {}}, {H, {}}}},
        {SearchMode::hitag_only, "5\n", {{H, {}}, {H, 1}}},
        {SearchMode::lotag_only, "7\n", {{L, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        MemorySource source(c.input);
        CharStream in(source);
        MemorySink out;
        test::RecordingObserver observer;
        search_tags(*map, c.mode, in, out, &observer);
        expect_told(out.text(), observer.pieces, c.told, written);
        // Telling changes nothing of what is written.
        EXPECT_EQ(out.text(), run(c.mode, c.input));
    }
}

// A report longer than Report's buffer goes out in several pieces; together
// they must be every line once, in order. The expected lines are written out
// here independently of the report's own formatting.
TEST(SearchCounts, AReportLongerThanItsBufferIsWholeAndInOrder) {
    std::vector<SectorFields> sectors;
    std::vector<WallFields> walls;
    for (int i = 0; i < SECTOR_CAPACITY; ++i) {
        // Two forms of line, and numbers of every width, so the pieces' ends fall anywhere.
        const int first_wall = i % 5 == 0 ? -i : i;
        sectors.push_back({static_cast<std::int16_t>(first_wall), static_cast<std::int16_t>(i * 31), 9, 0});
        walls.push_back({i * 2099 - 1000000, -i * i});
    }
    const WrittenMap written(sectors, walls);
    const MapData* const map = written.map.get();
    std::string expected(LOTAG);
    for (int i = 0; i < SECTOR_CAPACITY; ++i) {
        expected += written.line(i);
    }
    ASSERT_GT(expected.size(), 2 * Report::CAPACITY);

    MemorySource source("9\n");
    CharStream in(source);
    MemorySink out;
    search_tags(*map, SearchMode::lotag_only, in, out);
    EXPECT_EQ(out.text(), expected);

    // Told of, each line lies where it is, whichever piece it went out in.
    MemorySource again("9\n");
    CharStream in_again(again);
    MemorySink told_out;
    test::RecordingObserver observer;
    search_tags(*map, SearchMode::lotag_only, in_again, told_out, &observer);
    std::vector<Expected> told = {{TagField::lotag, {}}};
    for (int i = 0; i < SECTOR_CAPACITY; ++i) {
        told.push_back({TagField::lotag, i});
    }
    expect_told(told_out.text(), observer.pieces, told, written);
}

TEST(SearchCounts, AMapWithoutSectorsListsNothing) {
    for (const int count : {0, -1, -32768}) {
        auto map = std::make_unique<MapData>();
        const std::string bytes =
            map_writer::header() + map_writer::le16(count) + map_writer::le16(0) + map_writer::sector_record({});
        ASSERT_EQ(test::read_map_bytes(bytes, *map).status, LoadStatus::loaded);
        MemorySource source("0\n");
        CharStream in(source);
        MemorySink out;
        search_tags(*map, SearchMode::lotag_only, in, out);
        EXPECT_EQ(out.text(), LOTAG) << count;
    }
}

// Hands out its pieces one per read and fails the test if read past them, so
// that a search which waits for more input than its answer needs is caught.
// At every read, everything written so far must have been flushed.
class ScriptedConsole final : public ByteSource {
public:
    ScriptedConsole(std::vector<std::string> pieces, const MemorySink& out) : pieces_(std::move(pieces)), out_(out) {}

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override {
        EXPECT_EQ(out_.flushed(), out_.text()) << "the prompt must be out before the read waits";
        if (next_ == pieces_.size()) {
            ADD_FAILURE() << "read once more than the answers needed";
            return 0;
        }
        const std::string& piece = pieces_[next_];
        ++next_;
        EXPECT_LE(piece.size(), capacity);
        std::copy(piece.begin(), piece.end(), buffer);
        return piece.size();
    }

    std::size_t reads() const { return next_; }

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    const MemorySink& out_;
};

TEST_F(Search, FlushesBeforeEachReadAndTakesNoMoreThanItsAnswers) {
    MemorySink out;
    ScriptedConsole console({"5\n", "6\n"}, out);
    CharStream in(console);
    search_tags(*map, SearchMode::both, in, out);
    EXPECT_EQ(console.reads(), 2U);
    EXPECT_EQ(out.text(), LOTAG + line0 + line2 + HITAG + line2);
}

}  // namespace
}  // namespace tagfind
