#include "ui/second_ticker_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace kelvaro {
namespace {

TEST(DelayToNextSecond, LandsJustAfterTheNextWholeSecond) {
    static_assert(kMargin >= 1 && kMargin < 50, "a tick must land after the boundary, and soon after it");
    const struct {
        uint32_t ms;
        uint32_t delay;
    } cases[] = {{0, 1000 + kMargin}, {1, 999 + kMargin}, {500, 500 + kMargin},
                 {999, 1 + kMargin},  {1000, kMargin},    {65535, kMargin}};
    for (const auto& c : cases) EXPECT_EQ(DelayToNextSecond(c.ms), c.delay) << c.ms << " ms";
}

struct Tick {
    int64_t second;
    bool isNew;
};

// Each row is a sequence of ticks fed to one fresh gate.
struct GateCase {
    const char* name;
    std::vector<Tick> ticks;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class SecondGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(SecondGateTest, PassesOneTickPerSecond) {
    SecondGate gate;
    const std::vector<Tick>& ticks = GetParam().ticks;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(gate.IsNewSecond(ticks[i].second), ticks[i].isNew) << GetParam().name << ", tick " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SecondGateTest,
    ::testing::Values(
        GateCase{"first tick at second 0", {{0, true}, {0, false}}},
        GateCase{"early tick then on time", {{10, true}, {10, false}, {11, true}, {11, false}, {12, true}}},
        GateCase{"skipped second", {{10, true}, {12, true}}},
        GateCase{"clock set back", {{100, true}, {40, true}, {40, false}, {41, true}}},
        GateCase{"clock set forward", {{100, true}, {5000, true}, {5000, false}}},
        // Only the last second counts: a clock set back to a second already seen is new again.
        GateCase{"back to an earlier second", {{10, true}, {11, true}, {10, true}}},
        GateCase{"negative seconds", {{-1, true}, {-1, false}, {0, true}}}));

}  // namespace
}  // namespace kelvaro
