#include "settings/settings_text_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvaro {
namespace {

using namespace std::string_literals;

// Code page 936 for the characters these tests use, in place of the system's table: any other
// pair reads as U+FFFD, and a character GBK lacks is written '?', as the system writes it.
const struct {
    std::string_view gbk;
    wchar_t wide;
} kTable[] = {
    {"\xC5\xE4", L'\u914D'},  // 配
    {"\xD6\xC3", L'\u7F6E'},  // 置
    {"\xCA\xB1", L'\u65F6'},  // 时
    {"\xC4\xBF", L'\u76EE'},  // 目
    {"\xB1\xEA", L'\u6807'},  // 标
    {"\xD2\xF4", L'\u97F3'},  // 音
    {"\xC1\xBF", L'\u91CF'},  // 量
    {"\xB6\xA8", L'\u5B9A'},  // 定
    {"\xCA\xAE", L'\u5341'},  // 十
};

std::wstring TableToUtf16(std::string_view gbk) {
    std::wstring out;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        if (static_cast<unsigned char>(gbk[i]) < 0x80) {
            out += static_cast<wchar_t>(gbk[i]);
            continue;
        }
        wchar_t found = L'\xFFFD';
        for (const auto& c : kTable)
            if (gbk.substr(i, 2) == c.gbk) found = c.wide;
        out += found;
        ++i;
    }
    return out;
}

std::string TableFromUtf16(std::wstring_view text) {
    std::string out;
    for (const wchar_t unit : text) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
            continue;
        }
        std::string_view found = "?";
        for (const auto& c : kTable)
            if (unit == c.wide) found = c.gbk;
        out += found;
    }
    return out;
}

constexpr Gbk936 kGbk{TableToUtf16, TableFromUtf16};

const std::string kSection = "\xC5\xE4\xD6\xC3";                 // 配置 in GBK
const std::string kHour = "\xCA\xB1";                            // 时
const std::string kTarget = "\xC4\xBF\xB1\xEA\xD2\xF4\xC1\xBF";  // 目标音量
const std::string kTen = "\xCA\xAE";                             // 十
const std::string kComment = "; \xB6\xA8\r\n";                   // ; 定

// A GBK text of the table's characters as UTF-8 and as UTF-16 bytes.
std::string Utf8(const std::string& gbk) { return EncodeUtf8(TableToUtf16(gbk)).value(); }
std::string Utf16(const std::string& gbk, bool bigEndian) { return EncodeUtf16(TableToUtf16(gbk), bigEndian); }

std::optional<SettingsText> Decode(const std::string& bytes) { return SettingsText::Decode(bytes, kSection, kGbk); }

// Each form a file is stored in: read as GBK values, and written back, after a change, in the
// same form with its mark, its odd byte and every other line as they were.
TEST(SettingsText, ReadsEachFormAndWritesItBackInThatForm) {
    const std::string body = kComment + "[" + kSection + "]\r\n" + kHour + "=7\r\n";
    const std::string changed = body + kTarget + "=" + kTen + "\r\n";
    const struct {
        const char* name;
        std::string file;
        FileEncoding encoding;
        std::string saved;  // after 目标音量=十 was put
    } cases[] = {
        {"GBK", body, FileEncoding::Gbk, changed},
        {"UTF-8 without a mark", Utf8(body), FileEncoding::Utf8, Utf8(changed)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + Utf8(body), FileEncoding::Utf8Marked, "\xEF\xBB\xBF" + Utf8(changed)},
        {"GBK after a UTF-8 mark", "\xEF\xBB\xBF" + body, FileEncoding::GbkAfterUtf8Mark, "\xEF\xBB\xBF" + changed},
        {"UTF-16 LE", "\xFF\xFE" + Utf16(body, false), FileEncoding::Utf16Le, "\xFF\xFE" + Utf16(changed, false)},
        {"UTF-16 BE", "\xFE\xFF" + Utf16(body, true), FileEncoding::Utf16Be, "\xFE\xFF" + Utf16(changed, true)},
        {"UTF-16 LE with an odd byte", "\xFF\xFE" + Utf16(body, false) + "x", FileEncoding::Utf16Le,
         "\xFF\xFE" + Utf16(changed, false) + "x"},
        {"UTF-16 BE with an odd byte", "\xFE\xFF" + Utf16(body, true) + "\x01", FileEncoding::Utf16Be,
         "\xFE\xFF" + Utf16(changed, true) + "\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SettingsText> text = Decode(c.file);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->encoding(), c.encoding);
        EXPECT_EQ(text->Encode(), c.file) << "read and written back unchanged";
        EXPECT_TRUE(text->HasSection(kSection));
        EXPECT_EQ(text->Value(kSection, kHour), "7");
        text->Put(kSection, kTarget, kTen);
        EXPECT_EQ(testing::PrintToString(text->Encode()), testing::PrintToString(c.saved));
        EXPECT_EQ(text->Value(kSection, kTarget), kTen) << "a Chinese value reads back as GBK";
    }
}

// No file is an empty GBK text: a save makes a new GBK file.
TEST(SettingsText, NoBytesMakeANewGbkFile) {
    std::optional<SettingsText> text = Decode("");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->encoding(), FileEncoding::Gbk);
    EXPECT_FALSE(text->HasSection(kSection));
    text->Put(kSection, kHour, "7");
    EXPECT_EQ(text->Encode(), "[" + kSection + "]\r\n" + kHour + "=7\r\n");
}

// A UTF-16 file that holds an unpaired surrogate has no UTF-8 form: it is not read, so that it
// is never replaced by a save.
TEST(SettingsText, AUtf16FileWithAnUnpairedSurrogateIsNotRead) {
    const std::string pair = "\x3D\xD8\x00\xDE"s;  // U+1F600, little-endian
    EXPECT_TRUE(Decode("\xFF\xFE" + pair + Utf16("[a]", false)));
    for (const std::string& bad : {"\x3D\xD8"s + Utf16("[a]", false), Utf16("[a]", false) + "\x3D\xD8"s,
                                   "\x00\xDE"s + Utf16("[a]", false), "\x00\xDE\x3D\xD8"s}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_FALSE(Decode("\xFF\xFE" + bad));
        std::string bigEndian = bad;
        for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2) std::swap(bigEndian[i], bigEndian[i + 1]);
        EXPECT_FALSE(Decode("\xFE\xFF" + bigEndian));
    }
}

// What a value reads in a UTF-8 file: a missing key is told from an empty value, a stray byte is
// the system's '?' with the rest kept, a character GBK lacks is '?', and the limit counts the
// GBK bytes given back, not the file's UTF-8 bytes.
TEST(SettingsText, AValueOfAUtf8FileReadsAsTheSystemReadsIt) {
    std::string longValue;
    for (int i = 0; i < 6000; ++i) longValue += "\xE5\x8D\x81";  // 十: 3 bytes of UTF-8, 2 of GBK
    std::string longGbk;
    for (int i = 0; i < 6000; ++i) longGbk += kTen;
    const std::string header = "\xEF\xBB\xBF[" + Utf8(kSection) + "]\r\n";
    const struct {
        const char* name;
        std::string line;
        std::optional<std::string> value;
    } cases[] = {
        {"no line of the key", "", std::nullopt},
        {"an empty value", Utf8(kHour) + "=\r\n", ""},
        {"a stray byte after a digit", Utf8(kHour) + "=1\xFF\r\n", "1?"},
        {"a sequence cut short before a digit", Utf8(kHour) + "=\xE5\x8D" "2\r\n", "?2"},
        {"a character GBK lacks (U+0E01)", Utf8(kHour) + "=\xE0\xB8\x81" "5\r\n", "?5"},
        {"quoted Chinese", Utf8(kHour) + "=\"\xE5\x8D\x81\"\r\n", kTen},
        {"longer than the limit", Utf8(kHour) + "=" + longValue + "\r\n", longGbk.substr(0, kIniValueLimit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SettingsText> text = Decode(header + c.line);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Value(kSection, kHour), c.value);
    }
    const std::optional<SettingsText> text = Decode(header + Utf8(kHour) + "=7\r\n");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Value("other", kHour), std::nullopt) << "a missing section";
}

}  // namespace
}  // namespace kelvaro
