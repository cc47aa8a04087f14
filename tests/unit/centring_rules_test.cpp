#include "ui/centring_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace kelvaro {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct ShareCase {
    int32_t screen;
    int32_t window;
    int32_t half;     // CentredOrigin
    int32_t quarter;  // QuarterTop
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.screen << " over " << c.window; }

class CentringTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(CentringTest, TruncatesTowardZero) {
    const ShareCase& c = GetParam();
    EXPECT_EQ(CentredOrigin(c.screen, c.window), c.half) << c.screen << " - " << c.window;
    EXPECT_EQ(QuarterTop(c.screen, c.window), c.quarter) << c.screen << " - " << c.window;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CentringTest,
    ::testing::Values(ShareCase{1920, 282, 819, 409},  // main window: left 819
                      ShareCase{1080, 78, 501, 250},   // main window: top 250
                      ShareCase{1921, 282, 819, 409},  // odd free width: 819.5 -> 819
                      ShareCase{282, 282, 0, 0},       // screen exactly as wide as the window
                      ShareCase{281, 282, 0, 0},       // -0.5 and -0.25 -> 0
                      ShareCase{280, 283, -1, 0},      // -1.5 -> -1, -0.75 -> 0
                      ShareCase{1000, 1007, -3, -1},   // -3.5 -> -3, -1.75 -> -1
                      ShareCase{0, 8, -4, -2},
                      // The difference of the extremes does not fit 32 bits; the share does.
                      ShareCase{kMax, kMin, kMax, 1073741823}, ShareCase{kMin, kMax, -kMax, -1073741823}));


TEST(RoundHalfAwayFromZero, RoundsHalvesOutward) {
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {
        {0.0, 0},    {0.49, 0},    {0.5, 1},     {-0.5, -1},   {1.5, 2},   {2.5, 3},  // not to even
        {-2.5, -3},  {15.5, 16},   {-15.5, -16}, {15.49, 15},  {-15.49, -15},
        {15.51, 16}, {-15.51, -16}, {7.0, 7},    {-7.0, -7},
        {1e300, std::numeric_limits<int32_t>::max()}, {-1e300, std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfAwayFromZero(c.value), c.rounded) << c.value;
}

struct CentreCase {
    const char* name;
    WindowBounds owner;
    int32_t cx;
    int32_t cy;
    Point expected;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class CentreOverTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentreOverTest, CentresOverTheOwner) {
    const CentreCase& c = GetParam();
    const Point p = CentreOver(c.owner, c.cx, c.cy);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
}

constexpr WindowBounds kMain{819, 250, 282, 78};

INSTANTIATE_TEST_SUITE_P(
    Boxes, CentreOverTest,
    ::testing::Values(
        CentreCase{"width 250", kMain, 250, 50, {819 + 16, 250 + 14}},
        CentreCase{"width 251: 15.5 rounds to 16", kMain, 251, 51, {819 + 16, 250 + 14}},
        CentreCase{"same size", kMain, 282, 78, {819, 250}},
        CentreCase{"wider box", kMain, 300, 120, {819 - 9, 250 - 21}},
        CentreCase{"-0.5 rounds to -1", kMain, 283, 79, {819 - 1, 250 - 1}},
        CentreCase{"-15.5 rounds to -16", kMain, 313, 109, {819 - 16, 250 - 16}},
        // The half is rounded before the owner's origin is added: -100 + R(15.5) is -84,
        // while R(-100 + 15.5) would be -85.
        CentreCase{"owner left of the screen", WindowBounds{-100, -200, 282, 78}, 251, 51, {-84, -186}},
        CentreCase{"owner of zero size", WindowBounds{10, 20, 0, 0}, 5, 3, {10 - 3, 20 - 2}}));

}  // namespace
}  // namespace kelvaro
