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
        {"lone CR lines", "[" SECTION "]\r" HOUR "=7\r" MINUTE "=30\r", MINUTE, "30"},
        {"mixed line ends", "[a]\rk=1\n[" SECTION "]\r\n" HOUR "=7\r" MINUTE "=30", MINUTE, "30"},
        {"CR CR LF is a line and a blank one", "[" SECTION "]\r\r\n" HOUR "=7\r\r\n", HOUR, "7"},
        {"double quotes", "[" SECTION "]\r\n" HOUR "=\"20\"\r\n", HOUR, "20"},
        {"single quotes", "[" SECTION "]\r\n" HOUR "='20'\r\n", HOUR, "20"},
        {"quotes inside blanks, blanks inside quotes", "[" SECTION "]\r\n" HOUR "=  \" 2 0 \"  \r\n", HOUR, " 2 0 "},
        {"empty quotes", "[" SECTION "]\r\n" HOUR "=\"\"\r\n", HOUR, ""},
        {"one pair only", "[" SECTION "]\r\n" HOUR "=\"\"20\"\"\r\n", HOUR, "\"20\""},
        {"a lone mark", "[" SECTION "]\r\n" HOUR "=\"\r\n", HOUR, "\""},
        {"marks that differ", "[" SECTION "]\r\n" HOUR "=\"20'\r\n", HOUR, "\"20'"},
        {"a mark at one end", "[" SECTION "]\r\n" HOUR "=20\"\r\n", HOUR, "20\""},
        {"quoted GBK", "[" SECTION "]\r\n" HOUR "=\"" BING "\"\r\n", HOUR, BING},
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
        {"lone CR lines elsewhere stay", "[" SECTION "]\r" HOUR "=7\r" MINUTE "=30\r", HOUR, "8",
         "[" SECTION "]\r" HOUR "=8\r\n" MINUTE "=30\r"},
        {"added after a lone CR line", "[" SECTION "]\r" HOUR "=7\r[b]\r", MINUTE, "5",
         "[" SECTION "]\r" HOUR "=7\r" MINUTE "=5\r\n[b]\r"},
        {"section added after a lone CR", "[a]\rk=1\r", HOUR, "7", "[a]\rk=1\r[" SECTION "]\r\n" HOUR "=7\r\n"},
        {"a quoted value is replaced whole", "[" SECTION "]\r\n" HOUR "=\"7\"\r\n", HOUR, "8",
         "[" SECTION "]\r\n" HOUR "=8\r\n"},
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

// UTF-8 text (what a UTF-16 file is read as): no byte is a lead byte of GBK's, so a ']' after
// the last byte of a character closes the section, and a quoted value loses its marks.
TEST(IniValueInUtf8, ReadsAndWritesTheSame) {
    const std::string section = "\xE9\x85\x8D\xE7\xBD\xAE";  // 配置
    const std::string hour = "\xE6\x97\xB6";                   // 时
    const std::string file = "[" + section + "]\r\n" + hour + "=\"7\"\r\n[\xE9\x85\x8D]\r\nk=1\r\n";
    EXPECT_EQ(ReadIniValue(file, section, hour, IniBytes::Utf8), "7");
    EXPECT_EQ(ReadIniValue(file, "\xE9\x85\x8D", "K", IniBytes::Utf8), "1") << "配 ends in 8D, a GBK lead byte";
    EXPECT_EQ(ReadIniValue(file, "\xE9\x85\x8D", "K"), "") << "read as GBK, 8D swallows the ']'";
    EXPECT_EQ(WriteIniValue(file, "\xE9\x85\x8D", "k", "2", IniBytes::Utf8),
              "[" + section + "]\r\n" + hour + "=\"7\"\r\n[\xE9\x85\x8D]\r\nk=2\r\n");
    const std::string longValue(12000, 'x');
    EXPECT_EQ(ReadIniValue("[" + section + "]\r\n" + hour + "=" + longValue, section, hour, IniBytes::Utf8), longValue)
        << "a UTF-8 value is cut only once it is GBK";
}

TEST(WriteIniValue, TheFourKeysWrittenOneByOneGiveTheSettingsFile) {
    std::string file;
    for (const char* key : {HOUR, MINUTE, "\xC3\xEB", TARGET}) file = WriteIniValue(file, kSection, key, "");
    file = WriteIniValue(file, kSection, HOUR, "7");
    file = WriteIniValue(file, kSection, TARGET, "100");
    EXPECT_EQ(file, "[" SECTION "]\r\n" HOUR "=7\r\n" MINUTE "=\r\n\xC3\xEB=\r\n" TARGET "=100\r\n");
}

// A section or a key is there, or not: a key with an empty value is there, a name in a comment
// or in another section is not.
TEST(HasIniKey, TellsAKeyWithAnEmptyValueFromAMissingOne) {
    const struct {
        const char* name;
        std::string file;
        bool section, hour;
    } cases[] = {
        {"empty file", "", false, false},
        {"the section alone", "[" SECTION "]", true, false},
        {"an empty value", "[" SECTION "]\r\n" HOUR "=\r\n", true, true},
        {"a value", "[" SECTION "]\r\n" HOUR " = 7\r\n", true, true},
        {"in another section", "[other]\r\n" HOUR "=7\r\n[" SECTION "]\r\n", true, false},
        {"in a comment", "; [" SECTION "]\r\n;" HOUR "=7\r\n", false, false},
        {"a key without '='", "[" SECTION "]\r\n" HOUR "\r\n", true, false},
        {"only the first section counts", "[" SECTION "]\r\n[other]\r\n[" SECTION "]\r\n" HOUR "=7\r\n", true, false},
        {"a trail byte ']' is no bracket", "[" TRAIL_5D "\r\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasIniSection(c.file, kSection), c.section);
        EXPECT_EQ(HasIniKey(c.file, kSection, HOUR), c.hour);
    }
}

}  // namespace
}  // namespace kelvaro
