#include "volume/volume_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvaro {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(PercentFromLevel, RoundsHalvesAwayFromZero) {
    struct Case {
        const char* what;
        float level;
        int32_t percent;
    };
    const Case cases[] = {
        {"silence", 0.0f, 0},
        {"negative zero", -0.0f, 0},
        {"exact half 12.5", 0.125f, 13},
        {"float nearest 0.565 (just below the half)", 0.565f, 56},
        {"float nearest 0.57 (just below 57)", 0.57f, 57},
        {"float nearest 0.995 (just above the half)", 0.995f, 100},
        {"full", 1.0f, 100},
        {"float nearest 0.005", 0.005f, 0},
        {"float nearest 0.015 (just below the half)", 0.015f, 1},
        {"negative half keeps its sign", -0.125f, -13},
        {"negative just below 57", -0.57f, -57},
        {"above full is not clamped here", 1.5f, 150},
        {"the smallest level", std::numeric_limits<float>::denorm_min(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentFromLevel(c.level), c.percent) << c.what;
    }
}

TEST(PercentFromLevel, OutOfRangeGivesTheIndefiniteInteger) {
    EXPECT_EQ(PercentFromLevel(3.0e7f), kMin);
    EXPECT_EQ(PercentFromLevel(-3.0e7f), kMin);
    EXPECT_EQ(PercentFromLevel(std::numeric_limits<float>::infinity()), kMin);
    EXPECT_EQ(PercentFromLevel(std::numeric_limits<float>::quiet_NaN()), kMin);
    EXPECT_EQ(PercentFromLevel(2.0e7f), 2000000000);  // still inside 32 bits
}

TEST(ClampPercent, HoldsToZeroToHundred) {
    const int32_t cases[][2] = {{kMin, 0}, {-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {57, 57},
                                {100, 100}, {101, 100}, {250, 100}, {kMax, 100}};
    for (const auto& c : cases) EXPECT_EQ(ClampPercent(c[0]), c[1]) << c[0];
}

TEST(LevelFromPercent, ClampsAndRoundsToTheNearestFloat) {
    EXPECT_EQ(Bits(LevelFromPercent(-5)), Bits(0.0f));  // +0.0, not -0.0
    EXPECT_EQ(LevelFromPercent(250), 1.0f);
    EXPECT_EQ(LevelFromPercent(kMin), 0.0f);
    EXPECT_EQ(LevelFromPercent(kMax), 1.0f);
    EXPECT_EQ(LevelFromPercent(57), 0.569999992847f);
    EXPECT_EQ(Bits(LevelFromPercent(57)), 0x3F11EB85u);
    EXPECT_EQ(LevelFromPercent(50), 0.5f);

    // Every percent gives the float closest to percent / 100: the error of a neighbour is
    // never smaller (f * 100 and its difference from p are exact in double).
    for (int32_t p = 0; p <= 100; ++p) {
        const float f = LevelFromPercent(p);
        const auto error = [p](float g) { return std::fabs(static_cast<double>(g) * 100.0 - p); };
        EXPECT_LE(error(f), error(std::nextafter(f, 2.0f))) << p;
        EXPECT_LE(error(f), error(std::nextafter(f, -1.0f))) << p;
    }
}

// The program shows the percent it reads and sets the volume again to what it shows: a
// percent must come back unchanged from its own level, or every refresh would move it.
TEST(LevelFromPercent, EveryPercentReadsBackAsItself) {
    for (int32_t p = -10; p <= 110; ++p) {
        EXPECT_EQ(PercentFromLevel(LevelFromPercent(p)), ClampPercent(p)) << p;
    }
}

}  // namespace
}  // namespace kelvaro
