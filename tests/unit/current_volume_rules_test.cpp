#include "app/current_volume_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kelvaro {
namespace {

// The refresh leaves 当前 alone when its text is the volume's; while the user types, also when
// the text sets that volume, and whatever was typed while the volume cannot be read. Any other
// volume is shown.
TEST(RefreshLeavesField, TheVolumesOwnTextAlwaysAndWhatTheUserTypesWhileItSetsThatVolumeOrNoneIsKnown) {
    const struct {
        const char* name;
        std::string text;
        int32_t volume;
        bool leftWhenTyping;
        bool leftOtherwise;
    } cases[] = {
        {"its decimal text", "57", 57, true, true},
        {"0", "0", 0, true, true},
        {"100", "100", 100, true, true},
        {"unknown, shown as -1", "-1", -1, true, true},
        {"a digit typed, set", "3", 3, true, true},
        {"another volume (volume keys)", "3", 30, false, false},
        {"a leading zero sets 5", "05", 5, true, false},
        {"an empty field sets 0", "", 0, true, false},
        {"a minus sign alone sets 0", "-", 0, true, false},
        {"a negative number sets 0", "-20", 0, true, false},
        {"a blank before the digits", " 7", 7, true, false},
        {"full-width digits", "\xA3\xB4\xA3\xB2", 42, true, false},
        {"letters set 0", "ab", 0, true, false},
        {"letters are not 5", "ab", 5, false, false},
        {"above 100 sets 100", "150", 100, true, false},
        {"-1 sets nothing: not 0", "-1", 0, false, false},
        {"a typed text while the volume is unknown", "3", -1, true, false},
        {"an empty field while unknown", "", -1, true, false},
        {"a typed 0 while unknown", "0", -1, true, false},
        {"the volume's text typed while unknown", "57", -1, true, false},
        {"the text differs by one", "56", 57, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefreshLeavesField(c.text, c.volume, true), c.leftWhenTyping);
        EXPECT_EQ(RefreshLeavesField(c.text, c.volume, false), c.leftOtherwise);
    }
}

}  // namespace
}  // namespace kelvaro
