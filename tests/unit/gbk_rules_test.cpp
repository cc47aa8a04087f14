#include "text/gbk_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kelvaro {
namespace {

// GBK characters whose second byte is 0x5C, the backslash: 圽 88 5C, 昞 95 5C.
#define KUN "\x88\x5c"
#define BING "\x95\x5c"

struct PathCase {
    const char* name;
    std::string path;
    std::string directory;
    std::string executable;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathSplitTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathSplitTest, CutsAtTheLastRealBackslash) {
    const PathCase& c = GetParam();
    const SplitText split = SplitAtLastBackslash(c.path);
    EXPECT_EQ(split.before, c.directory) << c.name;
    EXPECT_EQ(split.after, c.executable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplitTest,
    ::testing::Values(
        PathCase{"folder", "C:\\Program Files\\Kelvaro\\Kelvaro.exe", "C:\\Program Files\\Kelvaro", "Kelvaro.exe"},
        PathCase{"drive root", "C:\\Kelvaro.exe", "C:", "Kelvaro.exe"},
        PathCase{"no backslash", "Kelvaro.exe", "", "Kelvaro.exe"},
        PathCase{"empty", "", "", ""},
        PathCase{"trailing backslash", "C:\\dir\\", "C:\\dir", ""},
        PathCase{"registry key path", "software\\microsoft\\windows\\CurrentVersion\\Run\\Kelvaro",
                 "software\\microsoft\\windows\\CurrentVersion\\Run", "Kelvaro"},
        // A trail byte 0x5C is part of its character, never a separator.
        PathCase{"file name ends in trail 5C", "C:\\dir\\" BING, "C:\\dir", BING},
        PathCase{"folder ends in trail 5C", "C:\\" BING "\\a.exe", "C:\\" BING, "a.exe"},
        PathCase{"two trail 5C in the name", "C:\\" KUN BING ".exe", "C:", KUN BING ".exe"},
        PathCase{"only trail 5C bytes", KUN BING, "", KUN BING},
        PathCase{"real backslash right after a pair", BING "\\x", BING, "x"},
        // 81 81 is one character; the backslash after it is real although the byte before it
        // could also be read as a lead byte when scanning backwards.
        PathCase{"lead-valued trail byte", "d\\\x81\x81\\x.exe", "d\\\x81\x81", "x.exe"},
        PathCase{"lone lead byte at end", "a\\\x95", "a", "\x95"},
        // 0x80 and 0xFF are single-byte characters in code page 936.
        PathCase{"0x80 is not a lead byte", "\x80\\x", "\x80", "x"},
        PathCase{"0xFF is not a lead byte", "\xFF\\x", "\xFF", "x"}));

TEST(FindLastBackslash, GivesPositionOrNpos) {
    EXPECT_EQ(FindLastBackslash("a\\b\\c"), 3u);
    EXPECT_EQ(FindLastBackslash("abc"), std::string_view::npos);
    EXPECT_EQ(FindLastBackslash(BING), std::string_view::npos);
    EXPECT_EQ(FindLastBackslash("\\" BING), 0u);
}

struct CompareCase {
    const char* name;
    std::string a;
    std::string b;
    bool equal;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class EqualsIgnoreCaseGbkTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(EqualsIgnoreCaseGbkTest, ComparesWholeTexts) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(EqualsIgnoreCaseGbk(c.a, c.b), c.equal) << c.name;
    EXPECT_EQ(EqualsIgnoreCaseGbk(c.b, c.a), c.equal) << c.name << " (swapped)";
}

INSTANTIATE_TEST_SUITE_P(
    Names, EqualsIgnoreCaseGbkTest,
    ::testing::Values(
        CompareCase{"extension case", "Kelvaro.EXE", "kelvaro.exe", true},
        CompareCase{"same text", "Kelvaro.exe", "Kelvaro.exe", true},
        CompareCase{"both empty", "", "", true},
        CompareCase{"prefix only", "Kelvaro.exe", "Kelvaro.ex", false},
        CompareCase{"other name", "Kelvaro.exe", "Kelvarp.exe", false},
        // Only letters fold: '[' and '{' (and '@' and '`') differ by 0x20 too.
        CompareCase{"brackets are not letters", "a[", "A{", false},
        CompareCase{"at and backquote", "@", "`", false},
        // 丄 (81 41) and 乤 (81 61) are different characters although A and a are one letter.
        CompareCase{"trail bytes do not fold", "\x81\x41", "\x81\x61", false},
        CompareCase{"same ideograph", "\x81\x41", "\x81\x41", true},
        CompareCase{"letter after ideograph folds", "\xD6\xD0" "A.exe", "\xD6\xD0" "a.EXE", true},
        // After the pair 81 81, the 'A' is a character of its own and folds.
        CompareCase{"lead-valued trail byte", "\x81\x81" "A", "\x81\x81" "a", true},
        CompareCase{"lead bytes differing by 0x20", "\xC1\xA1", "\xE1\xA1", false},
        CompareCase{"other trail byte", BING, "\x95\x7c", false}));

// Byte by byte, as UTF-8 is compared: every ASCII letter folds, wherever it stands, and nothing
// else does. Where GBK would read a pair (a stray byte before a letter), the letter still folds.
TEST(EqualsIgnoreAsciiCase, FoldsEveryAsciiLetterAndNothingElse) {
    const CompareCase cases[] = {
        {"letters of both cases", "Kelvaro.INI", "kELVARO.ini", true},
        {"both empty", "", "", true},
        {"prefix only", "ab", "a", false},
        {"brackets are not letters", "a[", "A{", false},
        {"at and backquote", "@", "`", false},
        {"a letter after a byte GBK takes for a lead", "\xFF" "a", "\xFF" "A", true},
        {"UTF-8 of 配, as it is", "\xE9\x85\x8D", "\xE9\x85\x8D", true},
        {"high bytes differing by 0x20 do not fold", "\xC1", "\xE1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EqualsIgnoreAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualsIgnoreAsciiCase(c.b, c.a), c.equal) << "swapped";
    }
}

TEST(CutToBytes, KeepsTheFirstBytes) {
    EXPECT_EQ(CutToBytes("Kelvaro", 62), "Kelvaro");
    EXPECT_EQ(CutToBytes(std::string(62, 'x'), 62), std::string(62, 'x'));
    EXPECT_EQ(CutToBytes(std::string(70, 'x'), 62), std::string(62, 'x'));
    EXPECT_EQ(CutToBytes("abc", 0), "");
    EXPECT_EQ(CutToBytes("", 5), "");
}

TEST(IsBlankText, OnlyBlanksAndFullWidthSpacesAreBlank) {
    const struct {
        std::string_view text;
        bool blank;
    } cases[] = {
        {"", true},
        {" \t\r\n\v\f", true},
        {"\xA1\xA1", true},              // the full-width space
        {" \xA1\xA1 ", true},
        {"\xA1", false},                  // a lead byte alone
        {"\xA1\xA2", false},             // another character of that lead byte
        {"\xA3\xB0", false},             // a full-width digit
        {"\x81\x20", false},             // a lead byte before a space
        {" 0", false},
        {std::string_view("\0", 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBlankText(c.text), c.blank) << testing::PrintToString(std::string(c.text));
}

}  // namespace
}  // namespace kelvaro
