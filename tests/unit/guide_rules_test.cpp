// The guide the help button opens first, by the user's UI language.
#include <gtest/gtest.h>

#include <cstdint>
#include "ui/guide_rules.h"

namespace kelvaro::ui {
namespace {

TEST(GuideRules, ChineseOfAnyRegionFirstOpensTheChineseGuideEveryOtherLanguageTheEnglishOne) {
    const struct {
        const char* language;
        uint16_t id;
        bool chineseFirst;
    } cases[] = {
        {"zh-CN", 0x0804, true},  {"zh-TW", 0x0404, true},  {"zh-HK", 0x0C04, true},
        {"zh-SG", 0x1004, true},  {"en-US", 0x0409, false}, {"en-GB", 0x0809, false},
        {"ja-JP", 0x0411, false}, {"ko-KR", 0x0412, false}, {"de-DE", 0x0407, false},
        // A neutral or unknown language is no Chinese.
        {"neutral", 0x0000, false}, {"invariant", 0x007F, false},
        // Only the primary language counts: LANG_CHINESE with any sublanguage bits.
        {"Chinese, sublanguage 0x3F", static_cast<uint16_t>((0x3F << 10) | 0x04), true},
        {"primary 0x204 (not Chinese)", 0x0204, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto order = GuideOrder(c.id);
        EXPECT_EQ(order[0], c.chineseFirst ? Guide::Chinese : Guide::English);
        EXPECT_EQ(order[1], c.chineseFirst ? Guide::English : Guide::Chinese) << "the other is the fallback";
    }
}

}  // namespace
}  // namespace kelvaro::ui
