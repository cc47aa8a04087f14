#include "settings/ini_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

// The settings file's names, as GBK bytes.
#define SECTION "\xC5\xE4\xD6\xC3"                 // 配置
#define HOUR "\xCA\xB1"                            // 时
#define MINUTE "\xB7\xD6"                          // 分
#define TARGET "\xC4\xBF\xB1\xEA\xD2\xF4\xC1\xBF"  // 目标音量
// 昞 (95 5C) and 乚 (81 5D): trail bytes that are a backslash and a ']' on their own.
#define BING "\x95\x5C"
#define TRAIL_5D "\x81\x5D"

const std::string kSection = SECTION;

struct ReadCase {
    const char* name;
    std::string file;
    std::string key;
    std::string value;
    std::string section = SECTION;
};

TEST(ReadIniValue, FindsTheKeyOfTheFirstSectionOfTheName) {
    const ReadCase cases[] = {
        {"empty file", "", HOUR, ""},
        {"no section", "[other]\r\n" HOUR "=7\r\n", HOUR, ""},
        {"no key", "[" SECTION "]\r\n" MINUTE "=30\r\n", HOUR, ""},
        {"plain", "[" SECTION "]\r\n" HOUR "=7\r\n" MINUTE "=30\r\n", MINUTE, "30"},
        {"empty value", "[" SECTION "]\r\n" HOUR "=\r\n", HOUR, ""},
        {"LF lines", "[" SECTION "]\n" HOUR "=7\n" MINUTE "=30\n", MINUTE, "30"},
        {"last line without line end", "[" SECTION "]\r\n" HOUR "=7", HOUR, "7"},
        {"blanks around names and values", "  [ " SECTION " ]  \r\n \t" HOUR " \t=  7 x \t\r\n", HOUR, "7 x"},
        {"value keeps its inner '='", "[" SECTION "]\r\n" HOUR "=a=b\r\n", HOUR, "a=b"},
        {"key after another section", "[a]\r\nk=1\r\n[" SECTION "]\r\n" HOUR "=7\r\n[b]\r\n" HOUR "=8\r\n", HOUR, "7"},
        {"key of another section is not found", "[" SECTION "]\r\n[b]\r\n" HOUR "=8\r\n", HOUR, ""},
        {"first line of a key", "[" SECTION "]\r\n" HOUR "=7\r\n" HOUR "=8\r\n", HOUR, "7"},
        {"only the first section of a name", "[" SECTION "]\r\n[" SECTION "]\r\n" HOUR "=8\r\n", HOUR, ""},
        {"names ignore ASCII case", "[Sett]\r\nTarget=20\r\n", "target", "20", "sETT"},
        {"commented key", "[" SECTION "]\r\n;" HOUR "=7\r\n", HOUR, ""},
        {"line without '='", "[" SECTION "]\r\n" HOUR "\r\n", HOUR, ""},
        {"GBK value bytes untouched", "[" SECTION "]\r\n" TARGET "=\xA3\xB1" BING "\xFF\r\n", TARGET,
         "\xA3\xB1" BING "\xFF"},
        {"a trail byte 0x5D is no bracket", "[" TRAIL_5D "]\r\n" HOUR "=7\r\n", HOUR, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadIniValue(c.file, c.section, c.key), c.value);
    }
    // The section whose name holds a trail byte 0x5D is found by that name whole.
    EXPECT_EQ(ReadIniValue("[" TRAIL_5D "]\r\n" HOUR "=7\r\n", TRAIL_5D, HOUR), "7");
    // A trail byte does not fold: 乤 (81 61) is not 丄 (81 41).
    EXPECT_EQ(ReadIniValue("[\x81\x61]\r\nk=1\r\n", "\x81\x41", "k"), "");
}

TEST(ReadIniValue, CutsValuesAt10239Bytes) {
    for (const size_t length : {size_t{10238}, size_t{10239}, size_t{10240}, size_t{20000}}) {
        SCOPED_TRACE(length);
        std::string value;
        for (size_t i = 0; i < length; ++i) value.push_back(static_cast<char>('a' + i % 26));
        const std::string got = ReadIniValue("[" SECTION "]\r\n" HOUR "=" + value + "\r\n", kSection, HOUR);
        EXPECT_EQ(got, value.substr(0, kIniValueLimit));
    }
}

struct WriteCase {
    const char* name;
    std::string file;
    std::string key;
    std::string value;
    std::string after;
    std::string section = SECTION;
};

TEST(WriteIniValue, ReplacesAddsOrCreatesAndLeavesEveryOtherByte) {
    const WriteCase cases[] = {
        {"empty file", "", HOUR, "7", "[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"empty value", "", HOUR, "", "[" SECTION "]\r\n" HOUR "=\r\n"},
        {"replaced in place", "[" SECTION "]\r\n" HOUR "=7\r\n" MINUTE "=30\r\n", HOUR, "8",
         "[" SECTION "]\r\n" HOUR "=8\r\n" MINUTE "=30\r\n"},
        {"added at the section's end", "[" SECTION "]\r\n" HOUR "=7\r\n", TARGET, "20",
         "[" SECTION "]\r\n" HOUR "=7\r\n" TARGET "=20\r\n"},
        {"added before the next section and its blank line", "[" SECTION "]\r\n" HOUR "=7\r\n\r\n[b]\r\nx=1\r\n",
         TARGET, "20", "[" SECTION "]\r\n" HOUR "=7\r\n" TARGET "=20\r\n\r\n[b]\r\nx=1\r\n"},
        {"added after a header alone", "[" SECTION "]\r\n", HOUR, "7", "[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"header without line end", "[" SECTION "]", HOUR, "7", "[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"last line without line end", "[" SECTION "]\r\n" HOUR "=7", MINUTE, "5",
         "[" SECTION "]\r\n" HOUR "=7\r\n" MINUTE "=5\r\n"},
        {"replaced last line gets its line end", "[" SECTION "]\r\n" HOUR "=7", HOUR, "8",
         "[" SECTION "]\r\n" HOUR "=8\r\n"},
        {"section added after other text", "[a]\r\nk=1", HOUR, "7", "[a]\r\nk=1\r\n[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"section added after a complete line", "[a]\r\nk=1\r\n", HOUR, "7",
         "[a]\r\nk=1\r\n[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"the key's line takes the file's spelling", "[Sett]\r\n  Target = 5 \r\n; note\r\n", "TARGET", "20",
         "[Sett]\r\nTarget=20\r\n; note\r\n", "sett"},
        {"LF lines elsewhere stay", "[" SECTION "]\n" HOUR "=7\n" MINUTE "=30\n", HOUR, "8",
         "[" SECTION "]\n" HOUR "=8\r\n" MINUTE "=30\n"},
        {"only the first line of a key", "[" SECTION "]\r\n" HOUR "=7\r\n" HOUR "=9\r\n", HOUR, "8",
         "[" SECTION "]\r\n" HOUR "=8\r\n" HOUR "=9\r\n"},
        {"a key of the second section of the name is not this one", "[" SECTION "]\r\n[" SECTION "]\r\n" HOUR "=9\r\n",
         HOUR, "8", "[" SECTION "]\r\n" HOUR "=8\r\n[" SECTION "]\r\n" HOUR "=9\r\n"},
        {"GBK value written as it is", "", TARGET, "\xA3\xB1" BING, "[" SECTION "]\r\n" TARGET "=\xA3\xB1" BING "\r\n"},
        {"long value written whole", "", HOUR, std::string(12000, 'x'),
         "[" SECTION "]\r\n" HOUR "=" + std::string(12000, 'x') + "\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = WriteIniValue(c.file, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(ReadIniValue(after, c.section, c.key), c.value.substr(0, kIniValueLimit)) << "reads back";
    }
}

TEST(WriteIniValue, TheFourKeysWrittenOneByOneGiveTheSettingsFile) {
    std::string file;
    for (const char* key : {HOUR, MINUTE, "\xC3\xEB", TARGET}) file = WriteIniValue(file, kSection, key, "");
    file = WriteIniValue(file, kSection, HOUR, "7");
    file = WriteIniValue(file, kSection, TARGET, "100");
    EXPECT_EQ(file, "[" SECTION "]\r\n" HOUR "=7\r\n" MINUTE "=\r\n\xC3\xEB=\r\n" TARGET "=100\r\n");
}

}  // namespace
}  // namespace kelvaro
