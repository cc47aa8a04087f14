#include "volume/schedule_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvaro {
namespace {

// While all three time fields are blank no time is set; once one holds anything else, all
// three are read as numbers, the empty ones as 0.
TEST(ScheduledTimeOf, NoTimeWhileAllThreeAreBlankElseEachReadAsANumber) {
    const std::optional<TimeOfDay> off;
    const struct {
        const char* name;
        std::string hour, minute, second;
        std::optional<TimeOfDay> time;
    } cases[] = {
        {"all empty", "", "", "", off},
        {"blanks only", " ", "  ", "\t", off},
        {"other white space", "\r\n", "\v", "\f ", off},
        {"full-width spaces", "\xA1\xA1", "", " \xA1\xA1", off},
        {"midnight by a 0", "0", "", "", TimeOfDay{0, 0, 0}},
        {"7 alone", "7", "", "", TimeOfDay{7, 0, 0}},
        {"second alone", "", "", "5", TimeOfDay{0, 0, 5}},
        {"blank hour, minute set", " ", "30", "", TimeOfDay{0, 30, 0}},
        {"all three", "23", "59", "59", TimeOfDay{23, 59, 59}},
        {"0, 0, 0", "0", "0", "0", TimeOfDay{0, 0, 0}},
        {"letters read as 0", "ab", "", "", TimeOfDay{0, 0, 0}},
        {"a blank before digits", " 7", "", "", TimeOfDay{7, 0, 0}},
        {"full-width digits", "\xA3\xB1\xA3\xB2", "", "", TimeOfDay{12, 0, 0}},
        {"negative", "-1", "", "", TimeOfDay{-1, 0, 0}},
        {"a lone lead byte is not blank", "\x81", "", "", TimeOfDay{0, 0, 0}},
        {"an ideograph is not blank", "\xCA\xB1", "", "", TimeOfDay{0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::optional<TimeOfDay> got = ScheduledTimeOf(c.hour, c.minute, c.second);
        EXPECT_EQ(got.has_value(), c.time.has_value()) << c.name;
        if (got && c.time) {
            EXPECT_EQ(got->hour, c.time->hour) << c.name;
            EXPECT_EQ(got->minute, c.time->minute) << c.name;
            EXPECT_EQ(got->second, c.time->second) << c.name;
        }
    }
}

}  // namespace
}  // namespace kelvaro
