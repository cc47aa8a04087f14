#include "ui/window_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace kelvaro {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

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

}  // namespace
}  // namespace kelvaro
