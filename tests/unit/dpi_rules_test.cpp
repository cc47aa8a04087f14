#include <gtest/gtest.h>

#include <algorithm>

#include "ui/dpi_rules.h"

namespace kelvaro::ui {
namespace {

// As Windows' dialogs scale: value * dpi / 96, halves away from zero (MulDiv).
TEST(ScaleForDpi, MultipliesByTheScaleAndRoundsHalvesAwayFromZero) {
    const struct {
        int value, dpi, expected;
    } cases[] = {
        {282, 96, 282}, {78, 96, 78}, {0, 144, 0},   // 96 DPI keeps every pixel
        {282, 144, 423}, {78, 144, 117},             // exact at 150 %
        {35, 144, 53},                               // 52.5 rounds up
        {7, 144, 11},                                // 10.5 rounds up
        {-21, 144, -32},                             // -31.5 rounds away from zero, as a LOGFONT height
        {-21, 120, -26},                             // -26.25
        {30, 120, 38}, {30, 168, 53}, {30, 192, 60}, // the picture sizes at 125, 175 and 200 %
        {13, 120, 16},                               // 16.25 rounds down
        {5, 168, 9},                                 // 8.75 rounds up
        {282, 288, 846},                             // 300 %
        {282, 0, 282}, {282, -5, 282},               // no DPI counts as 96
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi << " DPI";
}

TEST(ArtScaleFor, TakesTheDrawnScaleOfThatSizeOrTheNearestLargerOrTheLargest) {
    const struct {
        int dpi, scale, pixels;  // pixels: of the drawn art taken
    } cases[] = {
        {96, 100, 30},  {120, 125, 38}, {144, 150, 45}, {168, 175, 53}, {192, 200, 60},  // drawn scales
        {72, 100, 30},                    // smaller than all: the 100 % art, scaled down
        {100, 125, 38}, {110, 125, 38},   // 31 and 34 pixels from the 38
        {121, 125, 38}, {122, 125, 38},   // 37.8 and 38.1 both round to the 125 % art's 38
        {123, 125, 38},                   // 38.4 -> 38 too
        {124, 150, 45},                   // 38.75 -> 39: the 150 % art, scaled down
        {216, 200, 60}, {288, 200, 60},   // above 200 %: the largest, scaled up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const int scale = ArtScaleFor(30, c.dpi);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(ArtPixels(30, scale), c.pixels);
        EXPECT_GE(ArtPixels(30, scale), std::min(ScaleForDpi(30, c.dpi), 60)) << "never a smaller picture stretched";
    }
}

}  // namespace
}  // namespace kelvaro::ui
