#include "binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "map_file.h"

// The plan's drawing in the page's binding: whatever sizes, counts and
// co-ordinates the page hands it, it writes only inside its own buffers
// (the sanitizer build runs these too) and refuses what it cannot hold.
namespace {

constexpr std::uint32_t PLAIN = 0x11111111;
constexpr std::uint32_t LOTAG = 0x22222222;
constexpr std::uint32_t HITAG = 0x33333333;
constexpr std::uint32_t BOTH = 0x44444444;
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

struct Wall {
    std::int32_t x;
    std::int32_t y;
    std::uint8_t kind;
};

// Writes the walls and the rings (a wall index and its searches each) and
// the stamps' sizes, as the page does before it draws.
void give_plan(const std::vector<Wall>& walls, const std::vector<std::int32_t>& rings,
               const std::vector<double>& sizes) {
    const int count = static_cast<int>(walls.size());
    std::int32_t* points = tagfind_plan_walls(count);
    std::uint8_t* kinds = tagfind_plan_kinds(count);
    std::int32_t* ring_room = tagfind_plan_rings(static_cast<int>(rings.size() / 2));
    ASSERT_NE(points, nullptr);
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(ring_room, nullptr);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        points[2 * i] = walls[i].x;
        points[2 * i + 1] = walls[i].y;
        kinds[i] = walls[i].kind;
    }
    for (std::size_t i = 0; i < rings.size(); ++i) {
        ring_room[i] = rings[i];
    }
    for (std::size_t i = 0; i < 4; ++i) {
        tagfind_plan_sizes()[i] = sizes[i];
    }
}

std::size_t coloured(const std::uint32_t* pixels, int width, int height) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        count += pixels[i] != 0 ? 1 : 0;
    }
    return count;
}

TEST(BindingPlan, StampsEachWallInItsSearchesColourWhereTheViewPutsIt) {
    // Dots of one pixel: a plain wall, a lotag one and a both one.
    give_plan({{0, 0, 0}, {2, 0, 1}, {0, 3, 3}}, {}, {0, 0, 0, 0});
    const int width = 8;
    const std::uint32_t* pixels = tagfind_plan_draw(width, 8, 1, 2, 1, PLAIN, LOTAG, HITAG, BOTH);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[2 * width + 1], PLAIN);
    EXPECT_EQ(pixels[2 * width + 3], LOTAG);
    EXPECT_EQ(pixels[5 * width + 1], BOTH);
    EXPECT_EQ(coloured(pixels, width, 8), 3U);
}

TEST(BindingPlan, ARingThickerThanItsRadiusIsADiscWithNoHole) {
    give_plan({{0, 0, 2}}, {0, 2}, {0, 0, 1, 4});
    const std::uint32_t* pixels = tagfind_plan_draw(9, 9, 4, 4, 1, PLAIN, LOTAG, HITAG, BOTH);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[4 * 9 + 4], HITAG);
    EXPECT_EQ(pixels[4 * 9 + 6], HITAG);
}

TEST(BindingPlan, RefusesPicturesOfNoPixelsOrMoreThanItDraws) {
    give_plan({{0, 0, 1}}, {0, 1}, {1, 1, 3, 1});
    const auto most = static_cast<std::int64_t>(tagfind_plan_most_pixels());
    struct Case {
        int width;
        int height;
    };
    // 65536 x 65536 is 0 in 32-bit arithmetic.
    const Case cases[] = {{0, 8}, {8, 0}, {-1, 8}, {8, -5}, {65536, 65536}, {static_cast<int>(most / 2 + 1), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(tagfind_plan_draw(c.width, c.height, 0, 0, 1, PLAIN, LOTAG, HITAG, BOTH), nullptr);
        EXPECT_EQ(tagfind_plan_picked(c.width, c.height, 0, 0, 1, 1, 2, 0, 1, PLAIN), nullptr);
        EXPECT_EQ(tagfind_plan_picked_box()[2], 0);
        EXPECT_EQ(tagfind_plan_picked_path_size(), 0U);
    }
    EXPECT_NE(tagfind_plan_draw(static_cast<int>(most / 2), 2, 0, 0, 1, PLAIN, LOTAG, HITAG, BOTH), nullptr);
}

TEST(BindingPlan, GivesNoRoomForMoreWallsOrRingsThanAMapHolds) {
    EXPECT_EQ(tagfind_plan_walls(-1), nullptr);
    EXPECT_EQ(tagfind_plan_walls(tagfind::WALL_CAPACITY + 1), nullptr);
    EXPECT_EQ(tagfind_plan_kinds(-1), nullptr);
    EXPECT_EQ(tagfind_plan_kinds(tagfind::WALL_CAPACITY + 1), nullptr);
    EXPECT_EQ(tagfind_plan_rings(-1), nullptr);
    EXPECT_EQ(tagfind_plan_rings(2 * tagfind::SECTOR_CAPACITY + 1), nullptr);
    // None is room too: a run that lists nothing draws no ring.
    EXPECT_NE(tagfind_plan_walls(0), nullptr);
    EXPECT_NE(tagfind_plan_rings(0), nullptr);
    EXPECT_NE(tagfind_plan_walls(tagfind::WALL_CAPACITY), nullptr);
    EXPECT_NE(tagfind_plan_rings(2 * tagfind::SECTOR_CAPACITY), nullptr);
}

TEST(BindingPlan, NumbersOffAnyPictureDrawNothingThereAndStayInside) {
    // Walls at (0, 0) plain, (1, 1) both and far off; rings at the second
    // and third and at two walls that do not exist.
    struct Case {
        const char* what;
        double offset;
        double scale;
        double size;
        std::size_t coloured;
    };
    const Case cases[] = {
        {"an offset that is not a number", NOT_A_NUMBER, 1, 2, 0},
        {"an infinite offset", -INFINITE, 1, 2, 0},
        // Only the wall at (0, 0) stays on the picture: a quarter of its dot.
        {"a scale past any int", 0, 1e300, 2, 6},
        // Sizes of one pixel: the two walls on the picture.
        {"a size that is not a number", 4, 1, NOT_A_NUMBER, 2},
        {"a negative size", 4, 1, -3, 2},
        // As wide as the widest stamp: over all of the picture.
        {"an infinite size", 4, 1, INFINITE, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_plan({{0, 0, 0}, {1, 1, 3}, {-30000, 30000, 1}}, {1, 3, 2, 1, 5, 3, -7, 2},
                  {c.size, c.size, c.size, c.size});
        const std::uint32_t* pixels = tagfind_plan_draw(16, 16, c.offset, c.offset, c.scale, PLAIN, LOTAG, HITAG, BOTH);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(coloured(pixels, 16, 16), c.coloured);
        const std::uint32_t* picked =
            tagfind_plan_picked(16, 16, c.offset, c.offset, c.scale, 1, c.size, -5, 99, PLAIN);
        ASSERT_NE(picked, nullptr);
        const std::int32_t* box = tagfind_plan_picked_box();
        EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[2] <= 16 && box[3] <= 16);
        // Every wall that the picked range names is in the path, once.
        const std::string path(tagfind_plan_picked_path(), tagfind_plan_picked_path_size());
        std::size_t dots = 0;
        for (std::size_t at = path.find("h0"); at != std::string::npos; at = path.find("h0", at + 1)) {
            ++dots;
        }
        EXPECT_EQ(dots, 3U);
    }
}

}  // namespace
