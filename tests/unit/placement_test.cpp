#include "app/placement_rules.h"
#include "ui/window_rules.h"

#include <gtest/gtest.h>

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
    int32_t half;     // CentreLeft and CentredOrigin
    int32_t quarter;  // QuarterTop
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.screen << " over " << c.window; }

class CentringTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(CentringTest, TruncatesTowardZero) {
    const ShareCase& c = GetParam();
    EXPECT_EQ(CentreLeft(c.screen, c.window), c.half) << c.screen << " - " << c.window;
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

struct ClampCase {
    int32_t value;
    int32_t position;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.value; }

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, KeepsWithinLimits) {
    EXPECT_EQ(ClampPosition(GetParam().value), GetParam().position) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ClampTest,
    ::testing::Values(ClampCase{kMin, -32627}, ClampCase{-32767, -32627}, ClampCase{-32628, -32627},
                      ClampCase{-32627, -32627}, ClampCase{-1, -1}, ClampCase{0, 0}, ClampCase{282, 282},
                      ClampCase{32627, 32627}, ClampCase{32628, 32627}, ClampCase{32767, 32627},
                      ClampCase{kMax, 32627}));

TEST(ClampWindowState, MapsToTheNearestState) {
    const struct {
        int32_t value;
        WindowState state;
    } cases[] = {{kMin, WindowState::Normal},     {-1, WindowState::Normal},    {0, WindowState::Normal},
                 {1, WindowState::Centred},       {2, WindowState::Minimized},  {3, WindowState::Maximized},
                 {4, WindowState::Maximized},     {7, WindowState::Maximized},  {kMax, WindowState::Maximized}};
    for (const auto& c : cases) EXPECT_EQ(ClampWindowState(c.value), c.state) << c.value;
}

}  // namespace
}  // namespace kelvaro
