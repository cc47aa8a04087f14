#include "text/text_to_int_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace kelvaro {
namespace {

struct Case {
    const char* name;
    std::string text;  // GBK bytes; literals are split where a hex escape meets a digit
    int32_t expected;
};

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TextToIntTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextToIntTest, ReadsTheLeadingNumber) {
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Ascii, TextToIntTest,
    ::testing::Values(Case{"empty", "", 0}, Case{"letters only", "abc", 0}, Case{"digits then letters", "12abc", 12},
                      Case{"leading blank", " 7", 7}, Case{"minus", "-5", -5}, Case{"plus", "+5", 5},
                      Case{"blank after sign", "- 5", 0}, Case{"two signs", "+-5", 0}, Case{"double minus", "--5", 0},
                      Case{"stops at blank", "5 6", 5}, Case{"trailing blank", "42 ", 42},
                      Case{"tab CR LF VT FF skipped", "\t\r\n\v\f 42", 42}, Case{"leading zeros", "007", 7},
                      Case{"minus zero", "-0", 0}, Case{"sign alone", "-", 0}));

INSTANTIATE_TEST_SUITE_P(
    Wrapping, TextToIntTest,
    ::testing::Values(Case{"2^32 + 1", "4294967297", 1}, Case{"largest", "2147483647", kMax},
                      Case{"largest + 1 wraps", "2147483648", kMin}, Case{"smallest", "-2147483648", kMin},
                      Case{"2^32 - 1", "4294967295", -1}, Case{"minus 2^32 - 1", "-4294967295", 1},
                      Case{"10^20 - 1 mod 2^32", "99999999999999999999", 1661992959}));

INSTANTIATE_TEST_SUITE_P(
    FullWidth, TextToIntTest,
    ::testing::Values(Case{"full-width 1 2", "\xA3\xB1\xA3\xB2", 12}, Case{"full-width 9 9", "\xA3\xB9\xA3\xB9", 99},
                      Case{"full-width 0", "\xA3\xB0", 0}, Case{"mixed widths", "1\xA3\xB2" "3", 123},
                      Case{"full-width minus", "\xA3\xAD\xA3\xB5", -5}, Case{"full-width minus, ASCII digits", "\xA3\xAD" "42", -42},
                      Case{"full-width plus", "\xA3\xAB" "7", 7}, Case{"full-width space skipped", "\xA1\xA1" "9", 9},
                      Case{"full-width spaces then digit", "\xA1\xA1\xA1\xA1\xA3\xB3", 3},
                      Case{"full-width letter stops", "4\xA3\xE1" "5", 4},
                      Case{"A3A0 is not folded", "\xA3\xA0" "5", 0},
                      Case{"ideograph stops digits", "12\xD6\xD0" "3", 12}));

INSTANTIATE_TEST_SUITE_P(
    LeadBytes, TextToIntTest,
    ::testing::Values(Case{"lone lead byte at end", "12\xA3", 12}, Case{"lone lead byte only", "\xA3", 0},
                      // The byte after a lead byte is its trail byte even when it is a digit.
                      Case{"digit as trail byte", "\x81" "5", 0}));

}  // namespace
}  // namespace kelvaro
