// End-to-end: the settings file Kelvaro.ini beside the program, byte for byte as the
// profile functions write it (CRLF lines, GBK names), and the four fields it fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;
using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;

class SettingsFile : public Scenario {};

TEST_F(SettingsFile, AFirstRunWritesNothingUntilAFieldChangesThenEveryChangeBounded) {
    Program& p = Start();
    p.mainWindow();
    // Two ticks go by (each refreshes 当前) without a file.
    for (int tick = 0; tick < 2; ++tick) ASSERT_TRUE(WaitForNextSet(p.endpoint())) << "no tick";
    EXPECT_FALSE(SettingsFileBytes(p)) << Printable(SettingsFileBytes(p));

    enum class Act { Type, Clear, Set };
    struct Step {
        const char* what;
        Control field;
        Act act;
        std::string input;
        std::string shown;
        std::string file;
    };
    const Step steps[] = {
        // The change that makes the file writes all four fields as the window shows them.
        {"2 creates the file", Control::编辑框_时, Act::Type, "2", "2",
         SettingsBytes({{kKeyHour, "2"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}})},
        {"4 makes 24, above the bound", Control::编辑框_时, Act::Type, "4", "23",
         SettingsBytes({{kKeyHour, "23"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}})},
        {"clearing keeps the key", Control::编辑框_时, Act::Clear, "", "",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}})},
        {"a sign has no lower bound", Control::编辑框_分, Act::Type, "-5", "-5",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "-5"}, {kKeySecond, ""}, {kKeyTarget, "100"}})},
        {"letters stay as typed", Control::编辑框_秒, Act::Type, "ab", "ab",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, "100"}})},
        {"an emptied target", Control::目标音量, Act::Clear, "", "",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, ""}})},
        {"999 makes 100", Control::目标音量, Act::Type, "999", "100",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, "100"}})},
        // Texts set from outside the keyboard are not limited, but bounded all the same.
        {"60 set from outside makes 59", Control::编辑框_秒, Act::Set, "60", "59",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "-5"}, {kKeySecond, "59"}, {kKeyTarget, "100"}})},
        {"a leading zero stays", Control::编辑框_分, Act::Set, "07", "07",
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, "07"}, {kKeySecond, "59"}, {kKeyTarget, "100"}})},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::string(PlaceOf(st.field).name) + ": " + st.what);
        switch (st.act) {
        case Act::Type: ASSERT_TRUE(p.type(st.field, st.input)); break;
        case Act::Clear: ASSERT_TRUE(p.clear(st.field)); break;
        case Act::Set: ASSERT_TRUE(p.setText(st.field, st.input) && p.sync(st.field)); break;
        }
        EXPECT_EQ(Shown(p, st.field), st.shown);
        EXPECT_EQ(Printable(SettingsFileBytes(p)), Printable(st.file));
    }
}

struct LoadCase {
    const char* name;
    std::string file;                  // Kelvaro.ini before the start
    std::vector<std::string> fields;   // 时, 分, 秒, 目标音量 once started
    std::string fileAfter;             // Kelvaro.ini once started
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// More than the 10,239 bytes a value is read with: letters, which read as the number 0.
std::string LongValue() {
    std::string v;
    for (int i = 0; i < 12000; ++i) v.push_back(static_cast<char>('a' + i % 26));
    return v;
}

// Full-width digits (GBK A3B0 + digit): １５ reads as 15, ６０ as 60.
const std::string kFullWidth15 = "\xA3\xB1\xA3\xB5";
const std::string kFullWidth60 = "\xA3\xB6\xA3\xB0";

std::vector<LoadCase> LoadCases() {
    const std::string cut = LongValue().substr(0, 10239);
    return {
        {"EmptyFile", "", {"", "", "", ""},
         SettingsBytes({{kKeyHour, ""}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, ""}})},
        {"AboveTheBounds",
         SettingsBytes({{kKeyHour, "30"}, {kKeyMinute, "5"}, {kKeySecond, "6"}, {kKeyTarget, "150"}}),
         {"23", "5", "6", "100"},
         SettingsBytes({{kKeyHour, "23"}, {kKeyMinute, "5"}, {kKeySecond, "6"}, {kKeyTarget, "100"}})},
        {"TextStaysAsWritten",
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "abc"}, {kKeySecond, "0"}, {kKeyTarget, "20"}}),
         {"7", "abc", "0", "20"},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "abc"}, {kKeySecond, "0"}, {kKeyTarget, "20"}})},
        {"FullWidthDigits",
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, kFullWidth15}, {kKeySecond, kFullWidth60}, {kKeyTarget, "20"}}),
         {"7", kFullWidth15, "59", "20"},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, kFullWidth15}, {kKeySecond, "59"}, {kKeyTarget, "20"}})},
        // The target field loses its initial "100"; the key is added at the section's end.
        {"MissingTarget", SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}}),
         {"7", "30", "0", ""},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, ""}})},
        // A missing key is added at the section's end, after the keys that follow it.
        {"MissingSecond", SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeyTarget, "20"}}),
         {"7", "30", "", "20"},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeyTarget, "20"}, {kKeySecond, ""}})},
        // Quotation marks around a value are not part of it, as for the system's functions; the
        // loading writes the values back without them.
        {"QuotedValues",
         SettingsBytes({{kKeyHour, "'7'"}, {kKeyMinute, " \"30\" "}, {kKeySecond, "\"\""}, {kKeyTarget, "\"20\""}}),
         {"7", "30", "", "20"},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, ""}, {kKeyTarget, "20"}})},
        {"UnmatchedQuotes",
         SettingsBytes({{kKeyHour, "\"7'"}, {kKeyMinute, "\"3\"0"}, {kKeySecond, "\""}, {kKeyTarget, "20"}}),
         {"\"7'", "\"3\"0", "\"", "20"},
         SettingsBytes({{kKeyHour, "\"7'"}, {kKeyMinute, "\"3\"0"}, {kKeySecond, "\""}, {kKeyTarget, "20"}})},
        // Lines ended by a lone CR; the key lines the loading writes back end in CRLF.
        {"CrLineEnds",
         std::string("[") + texts::kSection + "]\r" + kKeyHour + "=7\r" + kKeyMinute + "=30\r" + kKeySecond + "=0\r" +
             kKeyTarget + "=20\r[other]\rx=1\r",
         {"7", "30", "0", "20"},
         std::string("[") + texts::kSection + "]\r" + kKeyHour + "=7\r\n" + kKeyMinute + "=30\r\n" + kKeySecond +
             "=0\r\n" + kKeyTarget + "=20\r\n[other]\rx=1\r"},
        {"LongValueIsCut",
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, LongValue()}, {kKeySecond, "0"}, {kKeyTarget, "20"}}),
         {"7", cut, "0", "20"},
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, cut}, {kKeySecond, "0"}, {kKeyTarget, "20"}})},
    };
}

class SettingsLoad : public Scenario, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, FillsTheFieldsAndSavesThemBackBounded) {
    const LoadCase& c = GetParam();
    Program& p = StartWithSettings(c.file);
    HWND main = p.mainWindow();  // ready: the start-up, and with it the loading, is over
    const Control fields[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(PlaceOf(fields[i]).name);
        const std::string shown = Shown(p, fields[i]);
        EXPECT_EQ(shown.size(), c.fields[i].size());
        EXPECT_TRUE(shown == c.fields[i]) << Printable(shown) << " against " << Printable(c.fields[i]);
    }
    EXPECT_EQ(Printable(SettingsFileBytes(p)), Printable(c.fileAfter));
    EXPECT_TRUE(SettingsFileBytes(p) == c.fileAfter) << "the file differs beyond what is shown";
    EXPECT_FALSE(::IsWindowVisible(main)) << "with a settings file the program starts in the tray";
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsLoad, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A text as the bytes of a UTF-16 file's body, little- or big-endian.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
    std::string out;
    for (const wchar_t unit : text) {
        const char high = static_cast<char>(static_cast<unsigned>(unit) >> 8);
        const char low = static_cast<char>(static_cast<unsigned>(unit) & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

std::string Utf8Bytes(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    out.resize(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                         out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// A file Notepad saved as "Unicode" (UTF-16 with its mark), as "Unicode big endian" or as
// "UTF-8 with BOM", with a comment of characters outside GBK: the fields load from it (a quoted
// target without its marks), an edit keeps the file in its form, and every other line stays.
struct EncodedCase {
    const char* name;
    std::string (*encode)(const std::wstring& text);  // mark and body
};
void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

class SettingsEncoded : public Scenario, public ::testing::WithParamInterface<EncodedCase> {};

// The file's bytes without the record of the program's runs that it added at their end, in the
// file's own form.
std::optional<std::string> WithoutEncodedRecord(const EncodedCase& c, std::optional<std::string> bytes) {
    if (!bytes) return bytes;
    const std::string mark = c.encode(L"");
    const std::string header = c.encode(L"[" + FromGbk(texts::kRecordSection) + L"]\r\n").substr(mark.size());
    const std::size_t at = bytes->rfind(header);
    if (at != std::string::npos) bytes->resize(at);
    return bytes;
}

TEST_P(SettingsEncoded, LoadsAndStaysInItsForm) {
    const EncodedCase& c = GetParam();
    const auto file = [&](const std::string& target) {
        return c.encode(L"; Bj\u00F6rn \u263A\r\n" +
                        FromGbk(SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"},
                                               {kKeyTarget, target}})) +
                        L"[other]\r\nx = \u00F6\r\n");
    };
    Program& p = StartWithSettings(file("\"20\""));
    p.mainWindow();
    EXPECT_EQ(Shown(p, Control::编辑框_时), "7");
    EXPECT_EQ(Shown(p, Control::编辑框_分), "30");
    EXPECT_EQ(Shown(p, Control::编辑框_秒), "0");
    EXPECT_EQ(Shown(p, Control::目标音量), "20");
    const auto settings = [&] { return WithoutEncodedRecord(c, ReadFileBytes(p.settingsPath())); };
    EXPECT_EQ(Printable(settings()), Printable(file("20")))
        << "the loading writes the target back without its marks, in the file's form";

    ASSERT_TRUE(p.setText(Control::目标音量, "35") && p.sync(Control::目标音量));
    EXPECT_EQ(Printable(settings()), Printable(file("35")));
    EXPECT_TRUE(settings() == file("35"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsEncoded,
    ::testing::Values(
        EncodedCase{"Utf16", [](const std::wstring& t) { return "\xFF\xFE" + Utf16Bytes(t, false); }},
        EncodedCase{"Utf16BigEndian", [](const std::wstring& t) { return "\xFE\xFF" + Utf16Bytes(t, true); }},
        EncodedCase{"Utf8WithMark", [](const std::wstring& t) { return "\xEF\xBB\xBF" + Utf8Bytes(t); }},
        // Notepad's "UTF-8", its default since Windows 10 1903: no mark.
        EncodedCase{"Utf8WithoutMark", [](const std::wstring& t) { return Utf8Bytes(t); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A GBK file that some editor or script gave a UTF-8 mark: its values load, an edit lands, the
// mark and its Chinese comment stay.
TEST_F(SettingsFile, AUtf8MarkBeforeGbkTextIsReadAsGbkAndKept) {
    const std::string comment = "; " + ToGbk(L"\u5B9A\u65F6\u8C03\u6574\u97F3\u91CF") + "\r\n";  // 定时调整音量
    const auto file = [&](const std::string& target) {
        return "\xEF\xBB\xBF" + comment +
               SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, target}});
    };
    Program& p = StartWithSettings(file("20"));
    p.mainWindow();
    EXPECT_EQ(Shown(p, Control::编辑框_时), "7");
    EXPECT_EQ(Shown(p, Control::编辑框_分), "30");
    EXPECT_EQ(Shown(p, Control::目标音量), "20");
    ASSERT_TRUE(p.setText(Control::目标音量, "35") && p.sync(Control::目标音量));
    EXPECT_EQ(Printable(SettingsFileBytes(p)), Printable(file("35")));
}

// A UTF-8 file with a mark whose 秒 holds a stray byte after its digit (one character saved in
// another encoding): the value is read as the system's reader reads it, the byte as U+FFFD, so
// 秒 shows a text that reads 1, and neither the loading nor a later edit writes it over empty.
TEST_F(SettingsFile, AStrayByteInAUtf8ValueKeepsTheValue) {
    const auto line = [](const char* key, const std::string& value) {
        return Utf8Bytes(FromGbk(key)) + "=" + value + "\r\n";
    };
    const std::string header = "[" + Utf8Bytes(FromGbk(texts::kSection)) + "]\r\n";
    const std::string before = "\xEF\xBB\xBF" + header + line(kKeyHour, "7") + line(kKeyMinute, "30") +
                               line(kKeySecond, "1\xFF") + line(kKeyTarget, "40");
    Program& p = StartWithSettings(before);
    p.mainWindow();
    EXPECT_EQ(std::atoi(Shown(p, Control::编辑框_秒).c_str()), 1) << Shown(p, Control::编辑框_秒);
    EXPECT_EQ(Shown(p, Control::编辑框_时), "7");
    EXPECT_EQ(Shown(p, Control::目标音量), "40");

    ASSERT_TRUE(p.setText(Control::编辑框_分, "45") && p.sync(Control::编辑框_分));
    const std::string after = SettingsFileBytes(p).value_or("(no file)");
    // The file as it was, 分 changed, and 秒 with a value that still reads 1; the record of the
    // program's runs after it.
    const std::string head = "\xEF\xBB\xBF" + header + line(kKeyHour, "7") + line(kKeyMinute, "45");
    ASSERT_EQ(Printable(after.substr(0, head.size())), Printable(head));
    const std::string second = Utf8Bytes(FromGbk(kKeySecond)) + "=";
    ASSERT_EQ(Printable(after.substr(head.size(), second.size())), Printable(second));
    const std::size_t valueAt = head.size() + second.size();
    const std::size_t end = after.find("\r\n", valueAt);
    ASSERT_NE(end, std::string::npos) << Printable(after);
    EXPECT_EQ(std::atoi(after.substr(valueAt, end - valueAt).c_str()), 1) << Printable(after);
    const std::string target = line(kKeyTarget, "40");
    EXPECT_EQ(Printable(after.substr(end + 2, target.size())), Printable(target));
}

// On a drive without a journal (FAT32, exFAT) a save that was cut off between removing the old
// file and renaming the new one leaves only Kelvaro.ini.new: its values load, and it becomes
// Kelvaro.ini. One that holds no settings is not taken for them.
TEST_F(SettingsFile, TheLoneNewFileOfACutOffSaveIsPutInPlace) {
    const std::string settings =
        SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "20"}});
    LaunchOptions o;
    o.runName = RunNameFrom(CurrentTestName());
    const std::wstring dir = PrepareRunDirectory(o.runName);
    WriteFileBytes(dir + L"Kelvaro.ini.new", settings);
    o.keepRunDirectory = true;
    Program& p = Start(o);
    HWND main = p.mainWindow();
    EXPECT_FALSE(::IsWindowVisible(main)) << "with its settings the program starts in the tray";
    EXPECT_EQ(Shown(p, Control::编辑框_时), "7");
    EXPECT_EQ(Shown(p, Control::编辑框_分), "30");
    EXPECT_EQ(Shown(p, Control::目标音量), "20");
    EXPECT_EQ(Printable(SettingsFileBytes(p)), Printable(settings));
    EXPECT_FALSE(FileIsThere(dir + L"Kelvaro.ini.new"));

    const std::wstring other = PrepareRunDirectory(o.runName + L"-other");
    WriteFileBytes(other + L"Kelvaro.ini.new", "[other]\r\nx=1\r\n");
    LaunchOptions n;
    n.runName = o.runName + L"-other";
    n.keepRunDirectory = true;
    Program& q = Start(n);
    HWND shown = q.mainWindow();
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(shown) != 0; })) << "no settings: a first run";
    EXPECT_FALSE(FileIsThere(q.settingsPath()));
}

TEST_F(SettingsFile, ADirectoryNamedLikeTheFileIsNoSettingsFile) {
    LaunchOptions o;
    o.runName = RunNameFrom(CurrentTestName());
    const std::wstring dir = PrepareRunDirectory(o.runName);
    const std::wstring entry = dir + L"Kelvaro.ini";
    ASSERT_TRUE(::CreateDirectoryW(entry.c_str(), nullptr));
    o.keepRunDirectory = true;
    Program& p = Start(o);
    HWND main = p.mainWindow();

    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows the window";
    WindowFacts f = ReadWindowFacts(main);
    EXPECT_TRUE(SameRect(f.rect, MainWindowPlace())) << e2e::Describe(f.rect);
    EXPECT_EQ(Shown(p, Control::编辑框_时), "");
    EXPECT_EQ(Shown(p, Control::编辑框_分), "");
    EXPECT_EQ(Shown(p, Control::编辑框_秒), "");
    EXPECT_EQ(Shown(p, Control::目标音量), "100") << "nothing was loaded";

    // A change cannot be saved there: it is ignored and the field keeps its text.
    ASSERT_TRUE(p.type(Control::编辑框_分, "7"));
    EXPECT_EQ(Shown(p, Control::编辑框_分), "7");
    EXPECT_TRUE(p.running());
    const DWORD a = ::GetFileAttributesW(entry.c_str());
    EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << "the directory is still there";
    WIN32_FIND_DATAW fd;
    std::vector<std::wstring> inside;
    win::ScopedFind find(::FindFirstFileW((entry + L"\\*").c_str(), &fd));
    if (find) {
        do {
            if (std::wstring(fd.cFileName) != L"." && std::wstring(fd.cFileName) != L"..") inside.push_back(fd.cFileName);
        } while (::FindNextFileW(find.get(), &fd));
    }
    EXPECT_TRUE(inside.empty()) << "something was written into the directory: " << ToGbk(inside.front());
}

// A folder whose name has characters outside the system's ANSI code page (ö and é under code
// page 936, 配置 under 1252) or outside GBK (ö): the settings are saved there and loaded at the
// next start, and the autostart value names the exe where it really is.
struct FolderCase {
    const char* what;
    const wchar_t* folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class SettingsFolder : public Scenario, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SettingsFolder, HoldsTheSettingsAndTheAutostartPath) {
    LaunchOptions o;
    o.runName = GetParam().folder;
    Program& first = Start(o);
    first.mainWindow();
    const std::wstring expected = L"\"" + first.exePath() + L"\"";
    std::optional<std::wstring> value;
    EXPECT_TRUE(WaitUntil([&] {
        value = ReadRegistryText(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
        return value == expected;
    })) << "autostart value: " << (value ? HexBytes(std::string(reinterpret_cast<const char*>(value->data()),
                                                             value->size() * sizeof(wchar_t)))
                                         : std::string("missing"));
    ASSERT_TRUE(first.type(Control::编辑框_时, "7"));
    EXPECT_EQ(Printable(SettingsFileBytes(first)),
              Printable(SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}})));

    o.keepRunDirectory = true;
    Program& next = Start(o);
    HWND main = next.mainWindow();
    EXPECT_EQ(Shown(next, Control::编辑框_时), "7") << "loaded at the next start";
    EXPECT_FALSE(::IsWindowVisible(main)) << "with its settings file the program starts in the tray";
}

INSTANTIATE_TEST_SUITE_P(Names, SettingsFolder,
                         ::testing::Values(FolderCase{"Plain", L"probe-plain"},
                                           FolderCase{"Chinese", L"probe-\u914D\u7F6E"},
                                           FolderCase{"OutsideGbk", L"probe-Bj\u00F6rn"},
                                           FolderCase{"Accented", L"probe-Jos\u00E9"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kelvaro::e2e::scenario
