#include "binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map_file.h"
#include "map_writer.h"
#include "tag_search.h"
#include "test_files.h"
#include "user_texts.h"

namespace {

using tagfind::LoadStatus;
using tagfind::MapField;
using tagfind::SearchMode;
using tagfind::SpriteTable;
using tagfind::TagField;
using tagfind::map_writer::SectorFields;
using tagfind::map_writer::SpriteFields;
using tagfind::map_writer::WallFields;

// The page's run through the binding, called as the page calls it: the
// schema names the tables' fields and the enumerators, and each table holds
// what the run printed and did, where it printed it.

// The schema as the page reads it: per key of "tables" and of "enums", a list of names.
// cppcheck does not see the reads of these fields through an optional.
using Lists = std::map<std::string, std::vector<std::string>>;
struct Schema {
    Lists tables;  // cppcheck-suppress unusedStructMember
    Lists enums;   // cppcheck-suppress unusedStructMember
};

// Reads JSON of the schema's one shape, an object of objects of arrays of
// strings, white space allowed between the tokens; anything else is nothing.
class SchemaReader {
public:
    explicit SchemaReader(std::string_view text) : text_(text) {}

    std::optional<Schema> schema() {
        std::map<std::string, Lists> top;
        if (!object(top,
                    [this](Lists& lists) { return object(lists, [this](auto& names) { return array(names); }); })) {
            return std::nullopt;
        }
        skip_space();
        if (at_ != text_.size() || top.size() != 2 || top.count("tables") == 0 || top.count("enums") == 0) {
            return std::nullopt;
        }
        return Schema{top["tables"], top["enums"]};
    }

private:
    void skip_space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool take(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // A string of plain characters: the schema's names need no escapes.
    bool string(std::string& out) {
        if (!take('"')) {
            return false;
        }
        const std::size_t end = text_.find('"', at_);
        if (end == std::string_view::npos) {
            return false;
        }
        out = std::string(text_.substr(at_, end - at_));
        at_ = end + 1;
        return out.find('\\') == std::string::npos;
    }

    bool array(std::vector<std::string>& names) {
        if (!take('[')) {
            return false;
        }
        if (take(']')) {
            return true;
        }
        do {
            std::string name;
            if (!string(name)) {
                return false;
            }
            names.push_back(name);
        } while (take(','));
        return take(']');
    }

    // An object whose values `value` reads; a key twice is no schema.
    template <typename Map, typename Value>
    bool object(Map& members, Value value) {
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        do {
            std::string key;
            typename Map::mapped_type member{};
            if (!string(key) || !take(':') || !value(member) || !members.emplace(key, member).second) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<Schema> read_schema() {
    return SchemaReader(std::string_view(tagfind_schema(), tagfind_schema_size())).schema();
}

// The index of `name` in `names`, as the page finds a field or an enumerator.
std::size_t index_in(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no name " << name;
    return names.size();
}

// A table's rows read as the page reads them: `count` rows of as many int32
// as the schema names fields, each field by its name.
using Row = std::map<std::string, std::int32_t>;
std::vector<Row> rows_of(const std::int32_t* table, int count, const std::vector<std::string>& fields) {
    std::vector<Row> rows;
    for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
        Row row;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            row[fields[f]] = table[r * fields.size() + f];
        }
        rows.push_back(row);
    }
    return rows;
}

// What a run left, read through the exported functions by the schema's names.
struct Tables {
    int status = 0;
    std::string output;
    Row load;
    std::vector<Row> searches;
    std::vector<Row> lines;
    std::vector<Row> sectors;
    std::vector<Row> walls;
    Row sprite_read;
    std::vector<Row> sprites;
};

// Runs as the page does: the name, the map's bytes and the answers written
// into the binding's input, the mode and where the map comes from (a
// map_source, by name) as ordinals.
Tables run_page(const std::string& name, const std::string& bytes, int mode, const std::string& answers,
                const std::string& source = "bytes") {
    const std::string all = name + bytes + answers;
    unsigned char* input = tagfind_input(all.size());
    std::copy(all.begin(), all.end(), input);
    Tables tables;
    const std::optional<Schema> schema = read_schema();
    if (!schema) {
        ADD_FAILURE() << "the schema does not parse";
        return tables;
    }
    const int source_ordinal = static_cast<int>(index_in(schema->enums.at("map_source"), source));
    tables.status = tagfind_run(name.size(), bytes.size(), answers.size(), mode, source_ordinal);
    tables.output = std::string(tagfind_output(), tagfind_output_size());
    const Lists& t = schema->tables;
    tables.load = rows_of(tagfind_load(), 1, t.at("load")).front();
    tables.searches =
        rows_of(tagfind_searches(), static_cast<int>(schema->enums.at("tag_field").size()), t.at("search"));
    tables.lines = rows_of(tagfind_lines(), tagfind_line_count(), t.at("line"));
    tables.sectors = rows_of(tagfind_sectors(), tagfind_sector_count(), t.at("sector"));
    tables.walls = rows_of(tagfind_walls(), tagfind_wall_count(), t.at("wall"));
    tables.sprite_read = rows_of(tagfind_sprite_read(), 1, t.at("sprite_read")).front();
    tables.sprites = rows_of(tagfind_sprites(), tagfind_sprite_count(), t.at("sprite"));
    return tables;
}

int ordinal_of(SearchMode mode) {
    const std::optional<Schema> schema = read_schema();
    return schema ? static_cast<int>(index_in(schema->enums.at("search_mode"), tagfind::name_of(mode))) : -1;
}

// Every name of an enum's enumerators, by ordinal, as its name_of gives them
// beside it.
template <typename Enum>
void expect_enum(const Lists& enums, const std::string& key) {
    SCOPED_TRACE(key);
    ASSERT_EQ(enums.count(key), 1U);
    const std::vector<std::string>& names = enums.at(key);
    for (unsigned ordinal = 0; ordinal <= 255; ++ordinal) {
        const std::string_view name = tagfind::name_of(static_cast<Enum>(ordinal));
        if (ordinal < names.size()) {
            EXPECT_EQ(names[ordinal], name) << ordinal;
        } else {
            EXPECT_TRUE(name.empty()) << "enumerator " << ordinal << " (" << name << ") is not in the schema";
        }
    }
}

TEST(BindingSchema, NamesEveryTablesFieldsInRowOrderAndEveryEnumerator) {
    const std::string_view text(tagfind_schema(), tagfind_schema_size());
    EXPECT_EQ(std::strlen(tagfind_schema()), text.size());
    const std::optional<Schema> schema = read_schema();
    ASSERT_TRUE(schema.has_value()) << text;
    // The tables as the page is written against them.
    const Lists tables = {
        {"load", {"status", "field", "found", "capacity"}},
        {"search",
         {"ran", "read_number", "has_value", "value", "lines", "first_line", "prompt_start", "prompt_length"}},
        {"line",
         {"search", "sector", "wall_count", "first_wall", "has_co_ords", "x", "y", "lotag", "hitag", "start",
          "length"}},
        {"sector", {"first_wall", "wall_count", "lotag", "hitag", "has_co_ords", "x", "y"}},
        {"wall", {"x", "y", "next_wall", "other_sector", "sector", "in_loop", "lotag", "hitag"}},
        {"sprite", {"x", "y", "z", "sector", "lotag", "hitag"}},
        {"sprite_read", {"status", "count", "records", "capacity"}},
    };
    EXPECT_EQ(schema->tables, tables);
    EXPECT_EQ(schema->enums.size(), 6U);
    // The binding's own: where a run's map comes from.
    EXPECT_EQ(schema->enums.at("map_source"), (std::vector<std::string>{"unreadable", "bytes", "empty"}));
    expect_enum<LoadStatus>(schema->enums, "load_status");
    expect_enum<MapField>(schema->enums, "map_field");
    expect_enum<SearchMode>(schema->enums, "search_mode");
    expect_enum<TagField>(schema->enums, "tag_field");
    expect_enum<SpriteTable>(schema->enums, "sprite_table");
    EXPECT_EQ(schema->enums.at("sprite_table"),
              (std::vector<std::string>{"absent", "empty", "whole", "cut", "over_capacity"}));
    // The names are the enumerators' own.
    const std::vector<std::string>& statuses = schema->enums.at("load_status");
    ASSERT_GT(statuses.size(), static_cast<std::size_t>(LoadStatus::over_capacity));
    EXPECT_EQ(statuses[static_cast<std::size_t>(LoadStatus::cannot_open)], "cannot_open");
    EXPECT_EQ(statuses[static_cast<std::size_t>(LoadStatus::over_capacity)], "over_capacity");
    EXPECT_EQ(schema->enums.at("search_mode"), (std::vector<std::string>{"lotag_only", "hitag_only", "both"}));
    EXPECT_EQ(schema->enums.at("tag_field"), (std::vector<std::string>{"lotag", "hitag"}));
}

TEST(BindingSchema, TheReaderRefusesWhatIsNotTheSchemasShape) {
    EXPECT_TRUE(SchemaReader(R"({"tables":{"a":["x"]}, "enums":{}})").schema().has_value());
    for (const char* text : {R"({"tables":{"a":["x"]}})", R"({"tables":{"a":["x"]},"enums":{},"x":{}})",
                             R"({"tables":{"a":["x"],"a":["y"]},"enums":{}})", R"({"tables":{"a":[1]},"enums":{}})",
                             R"({"tables":{"a":["x"]},"enums":{}} x)", R"({"tables":{"a":["x"},"enums":{}})"}) {
        EXPECT_FALSE(SchemaReader(text).schema().has_value()) << text;
    }
}

// What a search of a case is to do: whether its own read yields a number,
// the value compared, if any, and the sectors it lists (cppcheck does not
// see the reads of the fields through an optional).
struct SearchCase {
    bool read_number;  // cppcheck-suppress unusedStructMember
    std::optional<std::int32_t> value;
    std::vector<int> sectors;  // cppcheck-suppress unusedStructMember
};

constexpr std::string_view NAME = "level";

// Sectors whose lines differ in length and in form: one with no co-ords, one
// whose first wall the file does not hold, one whose first wall is past the table.
// NOLINTBEGIN(cert-err58-cpp): short vectors made before the tests run; a throw there ends the test program.
const std::vector<SectorFields> SECTORS = {
    {0, 4, 5, 6}, {1, 12, 6, 5}, {-3, 3, 5, 5}, {2, 100, 5, 0}, {8192, 1, 0, -7},
};
const std::vector<WallFields> WALLS = {{2048, -1024}, {-123456, 7}};
// NOLINTEND(cert-err58-cpp)

// The numbers that a report line, or the sector table, holds of `sector`.
void expect_sector_numbers(const Row& row, int sector) {
    const SectorFields& fields = SECTORS[static_cast<std::size_t>(sector)];
    EXPECT_EQ(row.at("wall_count"), fields.wall_count);
    EXPECT_EQ(row.at("first_wall"), fields.first_wall);
    EXPECT_EQ(row.at("lotag"), fields.lotag);
    EXPECT_EQ(row.at("hitag"), fields.hitag);
    const bool in_table = fields.first_wall >= 0 && fields.first_wall < tagfind::WALL_CAPACITY;
    EXPECT_EQ(row.at("has_co_ords"), in_table ? 1 : 0);
    const auto first = static_cast<std::size_t>(fields.first_wall);
    const WallFields wall = in_table && first < WALLS.size() ? WALLS[first] : WallFields{};
    EXPECT_EQ(row.at("x"), wall.x);
    EXPECT_EQ(row.at("y"), wall.y);
}

TEST(BindingRun, TablesSayWhereEachPromptAndLineLiesAndWhatItSays) {
    struct Case {
        SearchMode mode;
        std::string answers;
        std::optional<SearchCase> lotag;
        std::optional<SearchCase> hitag;
    };
    const Case cases[] = {
        {SearchMode::lotag_only, "5\n", SearchCase{true, 5, {0, 2, 3}}, std::nullopt},
        {SearchMode::hitag_only, "5\n", std::nullopt, SearchCase{true, 5, {1, 2}}},
        {SearchMode::both, "5\n5\n", SearchCase{true, 5, {0, 2, 3}}, SearchCase{true, 5, {1, 2}}},
        // The hitag prompt straight after the lotag prompt.
        {SearchMode::both, "7\n-7\n", SearchCase{true, 7, {}}, SearchCase{true, -7, {4}}},
        // The hitag search compares the lotag search's number again.
        {SearchMode::both, "6 junk", SearchCase{true, 6, {1}}, SearchCase{false, 6, {0}}},
        {SearchMode::both, "99999 6", SearchCase{true, 99999, {}}, SearchCase{true, 6, {0}}},
        {SearchMode::both, "x", SearchCase{false, std::nullopt, {}}, SearchCase{false, std::nullopt, {}}},
    };
    const std::string bytes = tagfind::map_writer::map_file(SECTORS, WALLS);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tagfind::name_of(c.mode)) + " \"" + c.answers + "\"");
        const Tables tables = run_page(std::string(NAME), bytes, ordinal_of(c.mode), c.answers);
        EXPECT_EQ(tables.status, 0);
        EXPECT_EQ(tables.load.at("status"), static_cast<std::int32_t>(LoadStatus::loaded));
        ASSERT_EQ(tables.searches.size(), 2U);

        std::string expected;
        std::size_t line = 0;
        for (const TagField field : {TagField::lotag, TagField::hitag}) {
            SCOPED_TRACE(std::string(tagfind::name_of(field)));
            const std::optional<SearchCase>& search = field == TagField::lotag ? c.lotag : c.hitag;
            const Row& row = tables.searches[static_cast<std::size_t>(field)];
            EXPECT_EQ(row.at("ran"), search ? 1 : 0);
            if (!search) {
                continue;
            }
            const std::string_view prompt =
                field == TagField::lotag ? tagfind::test::LOTAG_PROMPT_TEXT : tagfind::test::HITAG_PROMPT_TEXT;
            EXPECT_EQ(row.at("prompt_start"), static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(row.at("prompt_length"), static_cast<std::int32_t>(prompt.size()));
            expected += prompt;
            EXPECT_EQ(row.at("read_number"), search->read_number ? 1 : 0);
            EXPECT_EQ(row.at("has_value"), search->value ? 1 : 0);
            EXPECT_EQ(row.at("value"), search->value.value_or(0));
            EXPECT_EQ(row.at("lines"), static_cast<std::int32_t>(search->sectors.size()));
            EXPECT_EQ(row.at("first_line"), static_cast<std::int32_t>(line));
            for (const int sector : search->sectors) {
                SCOPED_TRACE("sector " + std::to_string(sector));
                ASSERT_LT(line, tables.lines.size());
                const Row& listed = tables.lines[line];
                const std::string text =
                    tagfind::test::report_line(sector, SECTORS[static_cast<std::size_t>(sector)], WALLS);
                EXPECT_EQ(listed.at("search"), static_cast<std::int32_t>(field));
                EXPECT_EQ(listed.at("sector"), sector);
                expect_sector_numbers(listed, sector);
                EXPECT_EQ(listed.at("start"), static_cast<std::int32_t>(expected.size()));
                EXPECT_EQ(listed.at("length"), static_cast<std::int32_t>(text.size()));
                expected += text;
                ++line;
            }
        }
        EXPECT_EQ(tables.lines.size(), line);
        EXPECT_EQ(tables.output, expected);
        // Each row's slice of the output is its text.
        for (const Row& row : tables.searches) {
            if (row.at("ran") == 1) {
                const std::string prompt = tables.output.substr(static_cast<std::size_t>(row.at("prompt_start")),
                                                                static_cast<std::size_t>(row.at("prompt_length")));
                EXPECT_TRUE(prompt == tagfind::test::LOTAG_PROMPT_TEXT || prompt == tagfind::test::HITAG_PROMPT_TEXT)
                    << prompt;
            }
        }
        for (const Row& row : tables.lines) {
            const int sector = row.at("sector");
            ASSERT_TRUE(sector >= 0 && static_cast<std::size_t>(sector) < SECTORS.size());
            EXPECT_EQ(tables.output.substr(static_cast<std::size_t>(row.at("start")),
                                           static_cast<std::size_t>(row.at("length"))),
                      tagfind::test::report_line(sector, SECTORS[static_cast<std::size_t>(sector)], WALLS));
        }

        // Every loaded sector and wall, whatever the searches listed.
        ASSERT_EQ(tables.sectors.size(), SECTORS.size());
        for (std::size_t i = 0; i < SECTORS.size(); ++i) {
            SCOPED_TRACE("sector table " + std::to_string(i));
            expect_sector_numbers(tables.sectors[i], static_cast<int>(i));
        }
        ASSERT_EQ(tables.walls.size(), WALLS.size());
        for (std::size_t i = 0; i < WALLS.size(); ++i) {
            EXPECT_EQ(tables.walls[i].at("x"), WALLS[i].x);
            EXPECT_EQ(tables.walls[i].at("y"), WALLS[i].y);
        }
        // A map written without sprites has none.
        EXPECT_TRUE(tables.sprites.empty());
        EXPECT_EQ(tables.sprite_read.at("status"), static_cast<std::int32_t>(SpriteTable::absent));
    }
}

TEST(BindingRun, ARefusedMapHasItsLoadRowAndNothingElse) {
    namespace writer = tagfind::map_writer;
    const std::string bad_file = std::string(tagfind::test::BAD_FILE_TEXT) + std::string(NAME);
    struct Case {
        std::string bytes;
        std::string source;
        LoadStatus status;
        MapField field;
        std::int32_t found;
        std::int32_t capacity;
        std::string output;
    };
    const Case cases[] = {
        {writer::map_file(SECTORS, WALLS), "unreadable", LoadStatus::cannot_open, MapField::none, 0, 0,
         std::string(tagfind::test::CANNOT_OPEN_TEXT)},
        {writer::header().substr(0, 3), "bytes", LoadStatus::too_short, MapField::version, 0, 0, bad_file},
        {writer::header(), "bytes", LoadStatus::too_short, MapField::sector_count, 0, tagfind::SECTOR_CAPACITY,
         bad_file},
        {writer::header(6) + writer::le16(0) + writer::le16(0), "bytes", LoadStatus::bad_version, MapField::version, 6,
         0, bad_file},
        {writer::header() + writer::le16(tagfind::SECTOR_CAPACITY + 1), "bytes", LoadStatus::over_capacity,
         MapField::sector_count, tagfind::SECTOR_CAPACITY + 1, tagfind::SECTOR_CAPACITY, bad_file},
        {writer::header() + writer::le16(0) + writer::le16(tagfind::WALL_CAPACITY + 1), "bytes",
         LoadStatus::over_capacity, MapField::wall_count, tagfind::WALL_CAPACITY + 1, tagfind::WALL_CAPACITY, bad_file},
    };
    const std::optional<Schema> schema = read_schema();
    ASSERT_TRUE(schema.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tagfind::name_of(c.status)) + " in " + std::string(tagfind::name_of(c.field)));
        // A run that lists lines and has sprites first, so that the refused one must clear them.
        const Tables before = run_page(std::string(NAME), writer::map_file(SECTORS, WALLS) + writer::sprite_table({{}}),
                                       ordinal_of(SearchMode::both), "5 5");
        ASSERT_FALSE(before.lines.empty());
        ASSERT_EQ(before.sprites.size(), 1U);
        const Tables tables = run_page(std::string(NAME), c.bytes, ordinal_of(SearchMode::both), "5 5", c.source);
        EXPECT_EQ(tables.status, 1);
        EXPECT_EQ(tables.output, c.output);
        const auto status = static_cast<std::size_t>(tables.load.at("status"));
        ASSERT_LT(status, schema->enums.at("load_status").size());
        EXPECT_EQ(schema->enums.at("load_status")[status], tagfind::name_of(c.status));
        const auto field = static_cast<std::size_t>(tables.load.at("field"));
        ASSERT_LT(field, schema->enums.at("map_field").size());
        EXPECT_EQ(schema->enums.at("map_field")[field], tagfind::name_of(c.field));
        EXPECT_EQ(tables.load.at("found"), c.found);
        EXPECT_EQ(tables.load.at("capacity"), c.capacity);
        EXPECT_TRUE(tables.lines.empty());
        EXPECT_TRUE(tables.sectors.empty());
        EXPECT_TRUE(tables.walls.empty());
        EXPECT_TRUE(tables.sprites.empty());
        EXPECT_EQ(tables.sprite_read.at("status"), static_cast<std::int32_t>(SpriteTable::absent));
        EXPECT_EQ(tables.sprite_read.at("count"), 0);
        EXPECT_EQ(tables.sprite_read.at("records"), 0);
        for (const Row& row : tables.searches) {
            EXPECT_EQ(row.at("ran"), 0);
        }
    }
}

TEST(BindingRun, AModeThatIsNoSearchModePrintsTheUsageLine) {
    const std::string bytes = tagfind::map_writer::map_file(SECTORS, WALLS);
    const auto modes = static_cast<int>(read_schema().value_or(Schema{}).enums["search_mode"].size());
    for (const int mode : {-1, modes, 255, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(mode);
        const Tables tables = run_page(std::string(NAME), bytes, mode, "5 5");
        EXPECT_EQ(tables.status, 1);
        EXPECT_EQ(tables.output, tagfind::test::USAGE_TEXT);
        EXPECT_TRUE(tables.lines.empty());
        EXPECT_TRUE(tables.sectors.empty());
    }
}

// The wall table's fields beyond the record: `sector`, the lowest sector
// whose walls hold the wall, and `in_loop`, whether its next_wall links
// come back to it inside the table.
TEST(BindingWalls, EachWallsRecordItsSectorAndWhetherItIsOnALoop) {
    // Sector 0 holds walls 0 to 2 and sector 1 walls 2 to 5, so wall 2 is
    // the lower one's; sector 3 starts before the table, holding only wall
    // 0, which is sector 0's; sector 4 holds none, and wall 6 is in no
    // sector; sector 5 reaches past the table.
    const std::vector<SectorFields> sectors = {{0, 3, 1, 0},  {2, 4, 0, 5}, {7, 3, 0, 0},
                                               {-2, 3, 0, 0}, {6, 0, 0, 0}, {10, 100, 0, 0}};
    struct Wall {
        WallFields fields;
        std::int32_t sector;
        std::int32_t in_loop;
    };
    const Wall walls[] = {
        // A loop of three, with a lotag on one wall and a hitag on another.
        {{0, 0, 1, -1, 1, 0}, 0, 1},
        {{64, 0, 2, 1, 0, 0}, 0, 1},
        {{0, 64, 0, -1, 0, 5}, 0, 1},
        // A loop of three, and a wall that leads into it and never comes back.
        {{100, 100, 4, 0, 0, 0}, 1, 1},
        {{200, 100, 5, 3, 0, 0}, 1, 1},
        {{200, 200, 3, -1, -1, 32767}, 1, 1},
        {{0, 0, 3, -1, -32768, -32768}, -1, 0},
        // A wall that leads into a loop of one wall, walked from the wall
        // before it; a next wall past the table and one that leads there; a
        // next wall before the table; the table's last wall's next one past it.
        {{5, 5, 8, 2, 7, 7}, 2, 0},
        {{6, 6, 8, -1, 0, 0}, 2, 1},
        {{7, 7, 9000, 1023, 0, 0}, 2, 0},
        {{8, 8, 9, -1, 0, 0}, 5, 0},
        {{9, 9, -1, -1, 0, 0}, 5, 0},
        {{10, 10, 13, -1, 0, 0}, 5, 0},
    };
    std::vector<WallFields> fields;
    for (const Wall& wall : walls) {
        fields.push_back(wall.fields);
    }
    const Tables tables = run_page(std::string(NAME), tagfind::map_writer::map_file(sectors, fields),
                                   ordinal_of(SearchMode::lotag_only), "1\n");
    ASSERT_EQ(tables.walls.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE("wall " + std::to_string(i));
        const Row& row = tables.walls[i];
        const WallFields& wall = walls[i].fields;
        EXPECT_EQ(row.at("x"), wall.x);
        EXPECT_EQ(row.at("y"), wall.y);
        EXPECT_EQ(row.at("next_wall"), wall.next_wall);
        EXPECT_EQ(row.at("other_sector"), wall.other_sector);
        EXPECT_EQ(row.at("sector"), walls[i].sector);
        EXPECT_EQ(row.at("in_loop"), walls[i].in_loop);
        EXPECT_EQ(row.at("lotag"), wall.lotag);
        EXPECT_EQ(row.at("hitag"), wall.hitag);
    }
}

// What `sector` and `in_loop` are, found the plain way: every sector in
// turn, and every wall's walk of at most as many steps as there are walls.
std::vector<std::int32_t> sectors_by_search(const std::vector<SectorFields>& sectors, int walls) {
    std::vector<std::int32_t> found(static_cast<std::size_t>(walls), -1);
    for (int wall = 0; wall < walls; ++wall) {
        for (std::size_t s = 0; s < sectors.size(); ++s) {
            if (wall >= sectors[s].first_wall && wall < sectors[s].first_wall + sectors[s].wall_count) {
                found[static_cast<std::size_t>(wall)] = static_cast<std::int32_t>(s);
                break;
            }
        }
    }
    return found;
}

std::vector<std::int32_t> loops_by_walking(const std::vector<WallFields>& walls) {
    const auto count = static_cast<int>(walls.size());
    std::vector<std::int32_t> found(walls.size(), 0);
    for (int start = 0; start < count; ++start) {
        int wall = start;
        for (int step = 0; step < count; ++step) {
            wall = walls[static_cast<std::size_t>(wall)].next_wall;
            if (wall < 0 || wall >= count || wall == start) {
                break;
            }
        }
        found[static_cast<std::size_t>(start)] = wall == start ? 1 : 0;
    }
    return found;
}

// Tables of every size up to full, their sectors' ranges overlapping in
// every way and their walls' links leading anywhere, in and out of the table.
TEST(BindingWalls, SectorsAndLoopsAreWhatTheirDefinitionsGiveOnAnyTable) {
    std::uint32_t seed = 12345;
    const auto random = [&](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<std::int32_t>((seed >> 8U) % below);
    };
    struct Case {
        int sectors;
        int walls;
        int loop_length;  // the walls' links: loops of this length, some of them broken
    };
    const Case cases[] = {{0, 40, 4}, {30, 60, 1}, {60, 200, 5}, {200, 2000, 9}, {1024, 8192, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectors) + " sectors, " + std::to_string(c.walls) + " walls");
        std::vector<SectorFields> sectors;
        for (int s = 0; s < c.sectors; ++s) {
            const auto reach = static_cast<std::uint32_t>(c.walls / 8 + 2);
            sectors.push_back({static_cast<std::int16_t>(random(static_cast<std::uint32_t>(c.walls + 10)) - 5),
                               static_cast<std::int16_t>(random(reach) - 1), 0, 0});
        }
        std::vector<WallFields> walls(static_cast<std::size_t>(c.walls));
        for (int i = 0; i < c.walls; ++i) {
            const int loop_start = i - i % c.loop_length;
            int next = loop_start + (i + 1 - loop_start) % c.loop_length;
            if (next >= c.walls) {
                next = loop_start;
            }
            // One link in sixteen goes anywhere, the table's ends and past them included.
            if (random(16) == 0) {
                next = random(static_cast<std::uint32_t>(c.walls + 4)) - 2;
            }
            walls[static_cast<std::size_t>(i)].next_wall = static_cast<std::int16_t>(next);
        }
        const Tables tables = run_page(std::string(NAME), tagfind::map_writer::map_file(sectors, walls),
                                       ordinal_of(SearchMode::lotag_only), "1\n");
        ASSERT_EQ(tables.walls.size(), walls.size());
        const std::vector<std::int32_t> sector_of = sectors_by_search(sectors, c.walls);
        const std::vector<std::int32_t> in_loop = loops_by_walking(walls);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < walls.size(); ++i) {
            const bool right =
                tables.walls[i].at("sector") == sector_of[i] && tables.walls[i].at("in_loop") == in_loop[i];
            wrong += right ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0U);
    }
}

// Sprite `i` of the tests' tables, each field its own of every other sprite's.
SpriteFields test_sprite(int i) {
    return {7 * i - 3,
            -11 * i,
            100000 + i,
            static_cast<std::int16_t>(i % 9 - 1),
            static_cast<std::int16_t>(i % 13),
            static_cast<std::int16_t>(-i)};
}

std::string test_sprite_records(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += tagfind::map_writer::sprite_record(test_sprite(i), '\x66');
    }
    return out;
}

// The sprite table as the page reads it, at every count and end of file:
// how it was read, in words the schema names, and each sprite given.
TEST(BindingSprites, TheTableAfterTheWallsAtEveryCountAndEndOfFile) {
    namespace writer = tagfind::map_writer;
    constexpr int FULL = tagfind::SPRITE_CAPACITY;
    const std::string map = writer::map_file(SECTORS, WALLS);
    struct Case {
        const char* what;
        std::string table;
        SpriteTable status;
        std::int32_t count;
        int records;
    };
    const Case cases[] = {
        {"no count", "", SpriteTable::absent, 0, 0},
        {"half a count", "\x05", SpriteTable::absent, 0, 0},
        {"-1", writer::le16(-1) + test_sprite_records(1), SpriteTable::empty, -1, 0},
        {"0", writer::le16(0) + test_sprite_records(1), SpriteTable::empty, 0, 0},
        {"1", writer::le16(1) + test_sprite_records(2), SpriteTable::whole, 1, 1},
        {"a full table", writer::le16(FULL) + test_sprite_records(FULL), SpriteTable::whole, FULL, FULL},
        {"one over", writer::le16(FULL + 1) + test_sprite_records(FULL + 1), SpriteTable::over_capacity, FULL + 1,
         FULL},
        {"cut inside a record", writer::le16(5) + test_sprite_records(5).substr(0, 3 * 44 + 40), SpriteTable::cut, 5,
         3},
    };
    const std::optional<Schema> schema = read_schema();
    ASSERT_TRUE(schema.has_value());
    const std::vector<std::string>& names = schema->enums.at("sprite_table");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tables tables = run_page(std::string(NAME), map + c.table, ordinal_of(SearchMode::hitag_only), "5\n");
        // The console's run is the same whatever follows the walls.
        EXPECT_EQ(tables.status, 0);
        EXPECT_EQ(tables.lines.size(), 2U);
        const auto status = static_cast<std::size_t>(tables.sprite_read.at("status"));
        ASSERT_LT(status, names.size());
        EXPECT_EQ(names[status], tagfind::name_of(c.status));
        EXPECT_EQ(tables.sprite_read.at("count"), c.count);
        EXPECT_EQ(tables.sprite_read.at("records"), c.records);
        EXPECT_EQ(tables.sprite_read.at("capacity"), FULL);
        ASSERT_EQ(tables.sprites.size(), static_cast<std::size_t>(c.records));
        for (int i = 0; i < c.records; ++i) {
            SCOPED_TRACE("sprite " + std::to_string(i));
            const Row& row = tables.sprites[static_cast<std::size_t>(i)];
            const SpriteFields sprite = test_sprite(i);
            EXPECT_EQ(row.at("x"), sprite.x);
            EXPECT_EQ(row.at("y"), sprite.y);
            EXPECT_EQ(row.at("z"), sprite.z);
            EXPECT_EQ(row.at("sector"), sprite.sector);
            EXPECT_EQ(row.at("lotag"), sprite.lotag);
            EXPECT_EQ(row.at("hitag"), sprite.hitag);
        }
    }
}

// A map with every table full is the most the page reads of a file: its
// last sprite is read within the limit, and a change to it is a change to
// the map's fingerprint.
TEST(BindingSprites, TheReadLimitHoldsAFullMapsSpritesAndTheFingerprintCoversThem) {
    namespace writer = tagfind::map_writer;
    const std::vector<SectorFields> sectors(tagfind::SECTOR_CAPACITY);
    const std::vector<WallFields> walls(tagfind::WALL_CAPACITY);
    std::vector<SpriteFields> sprites(tagfind::SPRITE_CAPACITY);
    sprites.back() = {1, 2, 3, 4, 5, 6};
    const std::string full = writer::map_file(sectors, walls) + writer::sprite_table(sprites);
    ASSERT_EQ(tagfind_map_read_limit(), full.size());
    // The page's read of a longer file: the limit's bytes.
    const std::string read = (full + std::string(100, '\x01')).substr(0, tagfind_map_read_limit());
    const Tables tables = run_page(std::string(NAME), read, ordinal_of(SearchMode::lotag_only), "5\n");
    ASSERT_EQ(tables.sprites.size(), sprites.size());
    EXPECT_EQ(tables.sprite_read.at("status"), static_cast<std::int32_t>(SpriteTable::whole));
    EXPECT_EQ(tables.sprites.back().at("hitag"), 6);
    const std::vector<std::uint32_t> before(tagfind_map_fingerprint(), tagfind_map_fingerprint() + 2);

    sprites.back().hitag = 7;
    const std::string changed = writer::map_file(sectors, walls) + writer::sprite_table(sprites);
    ASSERT_EQ(changed.size(), full.size());
    EXPECT_EQ(
        run_page(std::string(NAME), changed, ordinal_of(SearchMode::lotag_only), "5\n").sprites.back().at("hitag"), 7);
    const std::vector<std::uint32_t> after(tagfind_map_fingerprint(), tagfind_map_fingerprint() + 2);
    EXPECT_NE(after, before);
}

// The example map as the page reads it: every wall on a loop of its
// sector's, each wall along another sector answered by one of that sector's
// going the other way, and walls and sprites that share the doors' tags.
TEST(BindingExample, TheExampleMapsWallsCloseTheirLoopsAndMeetTheirNeighbours) {
    const std::string bytes = tagfind::test::read_file(std::string(TAGFIND_EXAMPLES_DIR) + "/example.map");
    const Tables tables = run_page("example.map", bytes, ordinal_of(SearchMode::both), "1\n5\n");
    ASSERT_EQ(tables.load.at("status"), static_cast<std::int32_t>(LoadStatus::loaded));
    ASSERT_FALSE(tables.walls.empty());
    const auto point = [&](std::int32_t wall) {
        const Row& row = tables.walls.at(static_cast<std::size_t>(wall));
        return std::pair<std::int32_t, std::int32_t>(row.at("x"), row.at("y"));
    };
    std::size_t shared = 0;
    for (std::size_t i = 0; i < tables.walls.size(); ++i) {
        SCOPED_TRACE("wall " + std::to_string(i));
        const Row& wall = tables.walls[i];
        EXPECT_EQ(wall.at("in_loop"), 1);
        ASSERT_GE(wall.at("sector"), 0);
        const std::int32_t other = wall.at("other_sector");
        if (other < 0) {
            continue;
        }
        ++shared;
        // The other sector's wall from this one's end to its start.
        std::size_t answers = 0;
        for (const Row& back : tables.walls) {
            if (back.at("sector") == other && point(back.at("next_wall")) == point(static_cast<std::int32_t>(i)) &&
                std::pair(back.at("x"), back.at("y")) == point(wall.at("next_wall"))) {
                EXPECT_EQ(back.at("other_sector"), wall.at("sector"));
                ++answers;
            }
        }
        EXPECT_EQ(answers, 1U);
    }
    // The hall meets the four doors and the lift, and two doors their rooms.
    EXPECT_EQ(shared, 2U * (4 + 4 + 2));

    ASSERT_EQ(tables.sprite_read.at("status"), static_cast<std::int32_t>(SpriteTable::whole));
    ASSERT_EQ(tables.sprites.size(), 5U);
    const auto carries = [](const std::vector<Row>& rows, const char* field, std::int32_t value) {
        return std::count_if(rows.begin(), rows.end(), [&](const Row& row) { return row.at(field) == value; });
    };
    // The doors' lotag and the north door's hitag, on walls and sprites as on sectors.
    EXPECT_EQ(tables.lines.size(), 6U);
    EXPECT_EQ(carries(tables.walls, "lotag", 1), 1);
    EXPECT_EQ(carries(tables.sprites, "hitag", 5), 1);
    // The locked door's hitag, on its lock and its key.
    EXPECT_EQ(carries(tables.sectors, "hitag", 7), 1);
    EXPECT_EQ(carries(tables.walls, "hitag", 7), 1);
    EXPECT_EQ(carries(tables.sprites, "hitag", 7), 1);
    EXPECT_EQ(carries(tables.sprites, "sector", -1), 1);
}

// A run on the empty map, whatever bytes it is given, tells what the searches
// compare for the answers (what every map that loads compares) and lists nothing.
TEST(BindingRun, TheEmptyMapTellsTheValuesComparedAndListsNothing) {
    namespace writer = tagfind::map_writer;
    const Tables tables = run_page("", writer::map_file(SECTORS, WALLS) + writer::sprite_table({{}}),
                                   ordinal_of(SearchMode::both), "4294967297\nx\n", "empty");
    EXPECT_EQ(tables.status, 0);
    EXPECT_EQ(tables.output,
              std::string(tagfind::test::LOTAG_PROMPT_TEXT) + std::string(tagfind::test::HITAG_PROMPT_TEXT));
    EXPECT_TRUE(tables.lines.empty());
    EXPECT_TRUE(tables.sectors.empty());
    EXPECT_TRUE(tables.walls.empty());
    EXPECT_TRUE(tables.sprites.empty());
    // The lotag answer saturates; the hitag search reads no number of its own and carries it.
    ASSERT_EQ(tables.searches.size(), 2U);
    for (const Row& row : tables.searches) {
        EXPECT_EQ(row.at("ran"), 1);
        EXPECT_EQ(row.at("has_value"), 1);
        EXPECT_EQ(row.at("value"), INT32_MAX);
        EXPECT_EQ(row.at("lines"), 0);
    }
    EXPECT_EQ(tables.searches[0].at("read_number"), 1);
    EXPECT_EQ(tables.searches[1].at("read_number"), 0);
}

// Two readings of a map tell apart by their fingerprints where their bytes
// differ at all, in one byte or in their length, and agree where they are the same.
TEST(BindingRun, AMapsFingerprintChangesWithAnyByteAndOnlyThen) {
    namespace writer = tagfind::map_writer;
    const auto fingerprint = [](const std::string& bytes) {
        run_page(std::string(NAME), bytes, ordinal_of(SearchMode::lotag_only), "");
        const std::uint32_t* words = tagfind_map_fingerprint();
        return std::pair<std::uint32_t, std::uint32_t>(words[0], words[1]);
    };
    const std::string map = writer::map_file(SECTORS, WALLS);
    const auto once = fingerprint(map);
    EXPECT_EQ(fingerprint(map), once);
    std::string one_byte = map;
    one_byte[map.size() / 2] = static_cast<char>(one_byte[map.size() / 2] ^ 1);
    const std::string longer = map + std::string(1, '\0');
    for (const std::string& other : {one_byte, longer, map.substr(0, map.size() - 1), std::string()}) {
        EXPECT_NE(fingerprint(other), once) << other.size() << " bytes";
    }
    // Room asked for the next run's input ends the last run's map: what the
    // fingerprint then reads is nothing, never memory given up.
    run_page(std::string(NAME), map, ordinal_of(SearchMode::lotag_only), "");
    tagfind_input(1U << 20U);
    const std::uint32_t* words = tagfind_map_fingerprint();
    const auto after = std::pair<std::uint32_t, std::uint32_t>(words[0], words[1]);
    EXPECT_EQ(after, fingerprint(std::string()));
}

}  // namespace
