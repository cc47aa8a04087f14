#include "settings/file_encoding_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvaro {
namespace {

using namespace std::string_literals;

const std::string kGbkSection = "\xC5\xE4\xD6\xC3";           // 配置 in GBK
const std::string kUtf8Section = "\xE9\x85\x8D\xE7\xBD\xAE";  // 配置 in UTF-8

FileEncoding EncodingOfFile(const std::string& bytes) { return EncodingOf(bytes, kGbkSection, kUtf8Section); }

TEST(EncodingOf, TheMarkTellsTheFormAndTheBytesAfterItWhetherItFits) {
    const struct {
        const char* name;
        std::string bytes;
        FileEncoding encoding;
        std::string body;
    } cases[] = {
        {"empty", "", FileEncoding::Gbk, ""},
        {"GBK", "[\xC5\xE4\xD6\xC3]\r\n", FileEncoding::Gbk, "[\xC5\xE4\xD6\xC3]\r\n"},
        {"UTF-16 LE", "\xFF\xFE[\0"s, FileEncoding::Utf16Le, "[\0"s},
        {"UTF-16 LE mark alone", "\xFF\xFE", FileEncoding::Utf16Le, ""},
        {"UTF-16 LE, an odd byte at the end", "\xFF\xFE[\0x"s, FileEncoding::Utf16Le, "[\0x"s},
        {"UTF-16 BE", "\xFE\xFF\0["s, FileEncoding::Utf16Be, "\0["s},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[a]", FileEncoding::Utf8Marked, "[a]"},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", FileEncoding::Utf8Marked, ""},
        {"UTF-8 mark before UTF-8 Chinese", "\xEF\xBB\xBF[" + kUtf8Section + "]", FileEncoding::Utf8Marked,
         "[" + kUtf8Section + "]"},
        {"UTF-8 mark before GBK text", "\xEF\xBB\xBF[" + kGbkSection + "]\r\n", FileEncoding::GbkAfterUtf8Mark,
         "[" + kGbkSection + "]\r\n"},
        // A UTF-8 file with a stray byte is still the UTF-8 file its section is in: its values are
        // read and its bytes kept, never read as GBK that has no section.
        {"UTF-8 mark before a cut sequence", "\xEF\xBB\xBF[a]\xE9\x85", FileEncoding::Utf8Marked, "[a]\xE9\x85"},
        {"UTF-8 mark, the UTF-8 section and a stray GBK byte pair",
         "\xEF\xBB\xBF[" + kUtf8Section + "]\r\n;\xC4\xE3\r\n", FileEncoding::Utf8Marked,
         "[" + kUtf8Section + "]\r\n;\xC4\xE3\r\n"},
        {"UTF-8 mark, GBK text with its section and a stray byte", "\xEF\xBB\xBF[" + kGbkSection + "]\r\n\xE9",
         FileEncoding::GbkAfterUtf8Mark, "[" + kGbkSection + "]\r\n\xE9"},
        {"half a UTF-8 mark", "\xEF\xBB[a]", FileEncoding::Gbk, "\xEF\xBB[a]"},
        {"one byte of a UTF-16 mark", "\xFF", FileEncoding::Gbk, "\xFF"},
        {"UTF-16 without a mark stays GBK", "[\0a\0]\0"s, FileEncoding::Gbk, "[\0a\0]\0"s},
        {"GBK text whose first character is FE FF", "\xFE\xFF", FileEncoding::Utf16Be, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingOfFile(c.bytes), c.encoding);
        EXPECT_EQ(BodyOf(c.bytes, c.encoding), c.body);
        EXPECT_EQ(std::string(MarkOf(c.encoding)) + c.body, c.bytes) << "mark and body make the file";
    }
}

// Notepad's "UTF-8" (no mark) is taken for UTF-8 only when nothing else fits: valid UTF-8 with a
// character of more than one byte, the section found read as UTF-8 and not read as GBK.
TEST(EncodingOf, AFileWithoutAMarkIsUtf8OnlyWhenItsSectionIsFoundOnlyThatWay) {
    const std::string gbkComment = "; \xD7\xA2\xCA\xCD\r\n";       // ; 注释 in GBK
    const std::string utf8Comment = "; \xE6\xB3\xA8\xE9\x87\x8A\r\n";  // ; 注释 in UTF-8
    const std::string utf8Hour = "\xE6\x97\xB6=7\r\n";                 // 时=7 in UTF-8
    const struct {
        const char* name;
        std::string bytes;
        FileEncoding encoding;
    } cases[] = {
        {"UTF-8: Chinese section, key and comment", utf8Comment + "[" + kUtf8Section + "]\r\n" + utf8Hour,
         FileEncoding::Utf8},
        {"UTF-8: the section alone", "[" + kUtf8Section + "]", FileEncoding::Utf8},
        {"UTF-8 without the section", utf8Comment + "[other]\r\n", FileEncoding::Gbk},
        {"UTF-8 section name in a comment only", "; [" + kUtf8Section + "]\r\n", FileEncoding::Gbk},
        {"GBK", gbkComment + "[" + kGbkSection + "]\r\n\xCA\xB1=7\r\n", FileEncoding::Gbk},
        {"ASCII only", "[other]\r\nx=1\r\n", FileEncoding::Gbk},
        {"ASCII only, no section", "x=1", FileEncoding::Gbk},
        // The UTF-8 section's bytes are GBK pairs too (E9 85, 8D E7, BD AE): read as GBK they name
        // another section, so the file is valid either way and taken for what finds the section.
        {"valid in both, UTF-8 section", "[" + kUtf8Section + "]\r\nx=1\r\n", FileEncoding::Utf8},
        // The GBK section's bytes are never UTF-8: a file that holds it stays GBK.
        {"GBK section, UTF-8 comment", "[" + kGbkSection + "]\r\n" + utf8Comment, FileEncoding::Gbk},
        {"both sections", "[" + kUtf8Section + "]\r\n[" + kGbkSection + "]\r\n", FileEncoding::Gbk},
        // Broken sequences: not UTF-8, so GBK.
        {"a sequence cut short", "[" + kUtf8Section + "]\r\n\xE6\x97", FileEncoding::Gbk},
        {"a stray continuation byte", "[" + kUtf8Section + "]\r\n\x85", FileEncoding::Gbk},
        {"an overlong slash", "[" + kUtf8Section + "]\r\n\xC0\xAF", FileEncoding::Gbk},
        {"a surrogate", "[" + kUtf8Section + "]\r\n\xED\xA0\x80", FileEncoding::Gbk},
        {"above U+10FFFF", "[" + kUtf8Section + "]\r\n\xF4\x90\x80\x80", FileEncoding::Gbk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingOfFile(c.bytes), c.encoding);
        EXPECT_EQ(MarkOf(c.encoding), "") << "no mark is added to a file that had none";
    }
}

TEST(IsUtf8, AcceptsWellFormedSequencesOnly) {
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC1\xBF", false},         // overlong
        {"\xE0\x9F\xBF", false},     // overlong
        {"\xF0\x8F\xBF\xBF", false}, // overlong
        {"\xED\xBF\xBF", false},     // surrogate
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xC2", false},
        {"\xC2\x41", false},
        {"\xC5\xE4\xD6\xC3", false},  // 配置 in GBK
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
    }
}

// Each stray byte, and each start of a sequence that goes wrong, is one U+FFFD (the system's
// reader does the same): the characters around it stay, so "1\xFF" is "1" and U+FFFD.
TEST(DecodeUtf8, ReplacesEachIllFormedPartByOneReplacementCharacter) {
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"empty", "", L""},
        {"ASCII", "7=30", L"7=30"},
        {"配置", kUtf8Section, L"\u914D\u7F6E"},
        {"a character above U+FFFF as a surrogate pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
        {"a stray FF after a digit", "1\xFF", L"1\xFFFD"},
        {"a lone continuation byte", "a\x80" "b", L"a\xFFFD" L"b"},
        {"two stray bytes are two", "\xFF\xFE", L"\xFFFD\xFFFD"},
        {"a sequence cut short by the end is one", "1\xE9\x85", L"1\xFFFD"},
        {"a sequence cut short by ASCII is one, and the ASCII stays", "\xE9\x85" "2", L"\xFFFD" L"2"},
        {"a GBK pair: its lead cut short, its trail byte a stray", "\xC3\xEB", L"\xFFFD\xFFFD"},
        {"an overlong form, byte by byte", "\xC0\xB1", L"\xFFFD\xFFFD"},
        {"an overlong three-byte form", "\xE0\x80\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"a surrogate, byte by byte", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"F5 and above", "\xF5" "1", L"\xFFFD" L"1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
    }
}

// Every well-formed UTF-16 text has its UTF-8 form, one that DecodeUtf8 reads back unchanged;
// an unpaired surrogate has none.
TEST(EncodeUtf8, GivesTheUtf8FormOfWellFormedUtf16Only) {
    const struct {
        const char* name;
        std::wstring text;
        std::optional<std::string> utf8;
    } cases[] = {
        {"empty", L"", ""},
        {"ASCII and NUL", L"a=\0"s, "a=\0"s},
        {"U+007F and U+0080, the last of one byte and the first of two", L"\x7F\x80", "\x7F\xC2\x80"},
        {"U+07FF and U+0800", L"\x7FF\x800", "\xDF\xBF\xE0\xA0\x80"},
        {"配置", L"\u914D\u7F6E", kUtf8Section},
        {"U+FFFD and U+FFFF", L"\xFFFD\xFFFF", "\xEF\xBF\xBD\xEF\xBF\xBF"},
        {"a surrogate pair, U+1F600", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"the first and the last pair", L"\xD800\xDC00\xDBFF\xDFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"a lead surrogate at the end", L"a\xD83D", std::nullopt},
        {"a lead surrogate before a character", L"\xD83D" L"a", std::nullopt},
        {"two lead surrogates", L"\xD83D\xD83D\xDE00", std::nullopt},
        {"a trail surrogate alone", L"\xDE00", std::nullopt},
        {"a pair the wrong way round", L"\xDE00\xD83D", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeUtf8(c.text), c.utf8);
        if (c.utf8) EXPECT_EQ(DecodeUtf8(*c.utf8), c.text);
    }
}

TEST(DecodeUtf16, GivesTheCodeUnitsInEitherOrderAndBack) {
    const struct {
        const char* name;
        std::string le;
        std::wstring text;
    } cases[] = {
        {"empty", "", L""},
        {"ASCII", "a\0=\0"s, L"a="},
        {"配 (U+914D)", "\x4D\x91"s, L"\u914D"},
        {"high bytes", "\xFF\xFE\x00\xFF"s, L"\uFEFF\uFF00"},
        {"a pair of surrogates", "\x3D\xD8\x00\xDE"s, L"\xD83D\xDE00"},
        {"an unpaired surrogate is kept", "\x3D\xD8"s, L"\xD83D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string be = c.le;
        for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
        EXPECT_EQ(DecodeUtf16(c.le, false), c.text);
        EXPECT_EQ(DecodeUtf16(be, true), c.text);
        EXPECT_EQ(EncodeUtf16(c.text, false), c.le);
        EXPECT_EQ(EncodeUtf16(c.text, true), be);
        EXPECT_EQ(OddByteOf(c.le), "");
    }
    // An odd number of bytes: read up to the last whole unit, the odd byte given apart.
    EXPECT_EQ(DecodeUtf16("a\0b"s, false), L"a");
    EXPECT_EQ(OddByteOf("a\0b"s), "b");
    EXPECT_EQ(DecodeUtf16("x"s, true), L"");
    EXPECT_EQ(OddByteOf("x"s), "x");
}

}  // namespace
}  // namespace kelvaro
