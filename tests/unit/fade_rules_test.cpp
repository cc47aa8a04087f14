#include "ui/fade_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace kelvaro {
namespace {

// Runs a fade to its end, one step after another as the window's fade timer does; gives the
// alphas computed.
std::vector<int32_t> RunChain(FadeState& fade) {
    std::vector<int32_t> alphas;
    while (const std::optional<int32_t> alpha = fade.Advance()) alphas.push_back(*alpha);
    return alphas;
}

TEST(FadeState, DefaultStepAppliesSevenToTwoFiftyTwoThenOpaque) {
    FadeState fade;
    fade.Start(FadeState::kDefaultStep);
    const std::vector<int32_t> alphas = RunChain(fade);
    ASSERT_EQ(alphas.size(), 51u);
    EXPECT_EQ(alphas[0], 7);
    EXPECT_EQ(alphas[1], 12);
    EXPECT_EQ(alphas[49], 252);
    EXPECT_EQ(alphas[50], 257);
    EXPECT_EQ(AlphaToApply(alphas[49]), 252);
    EXPECT_EQ(AlphaToApply(alphas[50]), 255);
    EXPECT_FALSE(fade.Advance().has_value());
}

struct StepCase {
    int32_t step;
    std::size_t advances;  // steps that change the alpha before one finds it opaque
    int32_t lastAlpha;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << "step " << c.step; }

class FadeStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FadeStepTest, EndsOnceOpaque) {
    const StepCase& c = GetParam();
    FadeState fade;
    fade.Start(c.step);
    const std::vector<int32_t> alphas = RunChain(fade);
    ASSERT_EQ(alphas.size(), c.advances) << "step " << c.step;
    EXPECT_EQ(alphas.back(), c.lastAlpha) << "step " << c.step;
    EXPECT_EQ(AlphaToApply(alphas.back()), 255) << "step " << c.step;
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FadeStepTest,
    ::testing::Values(StepCase{5, 51, 257}, StepCase{1, 253, 255},
                      // A step below 1 would leave the alpha at 2 or make it fall: it counts as 1.
                      StepCase{0, 253, 255}, StepCase{-3, 253, 255},
                      StepCase{std::numeric_limits<int32_t>::min(), 253, 255},
                      StepCase{253, 1, 255}, StepCase{252, 2, 506}, StepCase{300, 1, 302},
                      // 2 + INT32_MAX would wrap to a negative alpha and the fade would not end.
                      StepCase{std::numeric_limits<int32_t>::max(), 1, std::numeric_limits<int32_t>::max()}));

TEST(FadeState, NothingToDoBeforeAnyStart) {
    FadeState fade;
    EXPECT_FALSE(fade.Advance().has_value());
}

TEST(FadeState, LaterStartBeginsAgainFromTwo) {
    FadeState fade;
    fade.Start(FadeState::kDefaultStep);
    RunChain(fade);
    fade.Start(FadeState::kDefaultStep);
    EXPECT_EQ(fade.Advance(), std::optional<int32_t>(7));
}

TEST(FadeState, SecondStartDuringAFadeGoesOnFromTwoToOpaque) {
    FadeState fade;
    fade.Start(FadeState::kDefaultStep);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(fade.Advance().has_value());  // at 52
    fade.Start(FadeState::kDefaultStep);  // the window came back from the tray
    const std::vector<int32_t> alphas = RunChain(fade);
    ASSERT_EQ(alphas.size(), 51u);
    EXPECT_EQ(alphas.front(), 7);
    EXPECT_EQ(alphas.back(), 257);
    EXPECT_EQ(AlphaToApply(alphas.back()), 255);
}

TEST(AlphaToApply, OutOfRangeBecomesOpaque) {
    const struct {
        int32_t alpha;
        int32_t applied;
    } cases[] = {{std::numeric_limits<int32_t>::min(), 255},
                 {-1, 255},
                 {0, 0},
                 {2, 2},
                 {252, 252},
                 {255, 255},
                 {256, 255},
                 {257, 255},
                 {std::numeric_limits<int32_t>::max(), 255}};
    for (const auto& c : cases) EXPECT_EQ(AlphaToApply(c.alpha), c.applied) << c.alpha;
}

}  // namespace
}  // namespace kelvaro
