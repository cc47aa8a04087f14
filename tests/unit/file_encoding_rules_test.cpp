#include "settings/file_encoding_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

using namespace std::string_literals;

TEST(EncodingOf, TheMarkTellsTheFormAndNoMarkIsGbk) {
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
        {"UTF-16 BE", "\xFE\xFF\0["s, FileEncoding::Utf16Be, "\0["s},
        {"UTF-8", "\xEF\xBB\xBF[a]", FileEncoding::Utf8, "[a]"},
        {"half a UTF-8 mark", "\xEF\xBB[a]", FileEncoding::Gbk, "\xEF\xBB[a]"},
        {"one byte of a UTF-16 mark", "\xFF", FileEncoding::Gbk, "\xFF"},
        {"UTF-16 without a mark stays GBK", "[\0a\0]\0"s, FileEncoding::Gbk, "[\0a\0]\0"s},
        {"GBK text whose first character is FE FF", "\xFE\xFF", FileEncoding::Utf16Be, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingOf(c.bytes), c.encoding);
        EXPECT_EQ(BodyOf(c.bytes, c.encoding), c.body);
        EXPECT_EQ(std::string(MarkOf(c.encoding)) + c.body, c.bytes) << "mark and body make the file";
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
    }
    EXPECT_EQ(DecodeUtf16("a\0b"s, false), std::nullopt) << "an odd number of bytes";
}

}  // namespace
}  // namespace kelvaro
