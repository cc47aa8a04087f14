// The settings file on the system's profile functions, and the four fields that load from it
// and save to it, through a real main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "settings/schedule_fields.h"
#include "settings/settings_file.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::TempFolder;

// The file's names, as GBK bytes.
const std::string kSection = "\xC5\xE4\xD6\xC3";                  // 配置
const std::string kHour = "\xCA\xB1";                             // 时
const std::string kMinute = "\xB7\xD6";                           // 分
const std::string kSecond = "\xC3\xEB";                           // 秒
const std::string kTarget = "\xC4\xBF\xB1\xEA\xD2\xF4\xC1\xBF";   // 目标音量
const std::string kHeader = "[" + kSection + "]\r\n";

std::string Line(const std::string& key, const std::string& value) { return key + "=" + value + "\r\n"; }

// ---- FileExists ----

TEST(FileExists, TellsFilesFromDirectoriesAndMissingEntries) {
    TempFolder folder(L"exists");
    const std::wstring chinese = folder / L"\u914D\u7F6E";  // 配置
    ASSERT_TRUE(::CreateDirectoryW(chinese.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"sub").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Kelvaro.ini.d").c_str(), nullptr));
    for (const wchar_t* name : {L"plain.ini", L"hidden.ini", L"readonly.ini", L"system.ini"})
        ASSERT_TRUE(wintest::WriteFileBytes(folder / name, "x"));
    ASSERT_TRUE(wintest::WriteFileBytes(chinese + L"\\\u8BBE\u7F6E.ini", ""));  // 设置.ini, empty
    ::SetFileAttributesW((folder / L"hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW((folder / L"readonly.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW((folder / L"system.ini").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);

    const std::wstring base = folder.Path();
    const struct {
        std::wstring path;
        bool exists;
    } cases[] = {
        {base + L"\\plain.ini", true},
        {base + L"\\hidden.ini", true},
        {base + L"\\readonly.ini", true},
        {base + L"\\system.ini", true},
        {base + L"\\sub", false},
        {base + L"\\Kelvaro.ini.d", false},
        {base, false},
        {base + L"\\missing.ini", false},
        {base + L"\\missing\\plain.ini", false},
        {L"", false},
        {base + L"\\\u914D\u7F6E", false},
        {base + L"\\\u914D\u7F6E\\\u8BBE\u7F6E.ini", true},
        {base + L"\\\u914D\u7F6E\\\u8BBE.ini", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wintest::Gbk(c.path));
        EXPECT_EQ(FileExists(c.path), c.exists);
    }
}

// The run under zh_CN is only worth having if it really has the Chinese ANSI code page.
TEST(FileExists, RunsUnderTheAnsiCodePageOfItsLocale) {
    const char* lang = std::getenv("LANG");
    const bool chinese = lang && std::string_view(lang).substr(0, 5) == "zh_CN";
    EXPECT_EQ(::GetACP() == 936, chinese) << "LANG=" << (lang ? lang : "") << ", ANSI code page " << ::GetACP();
}

TEST(FileExists, SettingsFileIsKelvaroIniInTheRunDirectory) {
    TempFolder folder(L"settings-exists");
    const std::wstring dir = folder.Path();
    EXPECT_EQ(SettingsFilePath(dir), dir + L"\\Kelvaro.ini");
    EXPECT_FALSE(SettingsFileExists(dir));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Kelvaro.ini").c_str(), nullptr));
    EXPECT_FALSE(SettingsFileExists(dir)) << "a directory of that name is no settings file";
    ASSERT_TRUE(::RemoveDirectoryW((folder / L"Kelvaro.ini").c_str()));
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", ""));
    EXPECT_TRUE(SettingsFileExists(dir));
}

// ---- ReadSetting and WriteSetting ----

TEST(SettingsFile, ReadingWhatIsMissingGivesEmpty) {
    TempFolder folder(L"read-missing");
    const std::wstring dir = folder.Path();
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no file";
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", "[other]\r\n" + Line(kHour, "7")));
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no section";
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kMinute, "30")));
    EXPECT_EQ(ReadSetting(dir, kHour), "") << "no key";
    EXPECT_EQ(ReadSetting(dir, kMinute), "30");
    EXPECT_FALSE(wintest::ReadFileBytes(folder / L"Kelvaro.ini").empty());
    EXPECT_EQ(wintest::ReadFileBytes(folder / L"Kelvaro.ini"), kHeader + Line(kMinute, "30"))
        << "reading never writes";
}

TEST(SettingsFile, LongValuesAreCutTo10239Bytes) {
    const struct {
        size_t length;
        size_t read;
    } cases[] = {{10238, 10238}, {10239, 10239}, {10240, 10239}, {20000, 10239}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TempFolder folder(L"long-" + std::to_wstring(c.length));
        std::string value;
        for (size_t i = 0; i < c.length; ++i) value.push_back(static_cast<char>('0' + i % 10));
        ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kTarget, value)));
        const std::string got = ReadSetting(folder.Path(), kTarget);
        EXPECT_EQ(got.size(), c.read);
        EXPECT_EQ(got, value.substr(0, c.read));
    }
}

TEST(SettingsFile, WriteCreatesReplacesAndKeepsEmptyValues) {
    TempFolder folder(L"write");
    const std::wstring dir = folder.Path();
    const std::wstring file = folder / L"Kelvaro.ini";

    WriteSetting(dir, kHour, "7");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7")) << "file and section created";
    WriteSetting(dir, kTarget, "20");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "7") + Line(kTarget, "20"));
    WriteSetting(dir, kHour, "8");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "8") + Line(kTarget, "20")) << "replaced in place";
    WriteSetting(dir, kHour, "");
    EXPECT_EQ(wintest::ReadFileBytes(file), kHeader + Line(kHour, "") + Line(kTarget, "20"))
        << "an empty value keeps its key";
    EXPECT_EQ(ReadSetting(dir, kHour), "");
    EXPECT_EQ(ReadSetting(dir, kTarget), "20");

    const std::string gbkValue = "\xA3\xB1\xA3\xB5";  // full-width 1 5
    WriteSetting(dir, kMinute, gbkValue);
    EXPECT_EQ(ReadSetting(dir, kMinute), gbkValue) << "bytes read back as written";
}

// A section of the same name added to a file written by hand: the values are found there.
TEST(SettingsFile, ReadsAFileWrittenByHand) {
    TempFolder folder(L"by-hand");
    ASSERT_TRUE(wintest::WriteFileBytes(folder / L"Kelvaro.ini", kHeader + Line(kHour, "7") + Line(kMinute, "30") +
                                                                     Line(kSecond, "0") + Line(kTarget, "20")));
    const std::wstring dir = folder.Path();
    EXPECT_EQ(ReadSetting(dir, kHour), "7");
    EXPECT_EQ(ReadSetting(dir, kMinute), "30");
    EXPECT_EQ(ReadSetting(dir, kSecond), "0");
    EXPECT_EQ(ReadSetting(dir, kTarget), "20");
}

// ---- The four fields, on a real main window ----

// The program's routing of the four fields' changes to SaveField, and nothing else.
class FieldEvents : public wintest::RecordingEvents {
public:
    AppContext* app = nullptr;
    void OnTextChanged(Control field) override {
        RecordingEvents::OnTextChanged(field);
        if (app && field != Control::当前) SaveField(*app, field);
    }
};

class Fields : public ::testing::Test {
protected:
    void SetUp() override {
        events_.window = &window_;
        events_.app = &app_;
        ASSERT_TRUE(window_.Create(wintest::Module(), events_));
        events_.Clear();
    }
    void UseFolder(const std::wstring& tag) {
        folder_ = std::make_unique<TempFolder>(tag);
        app_.runDirectory = folder_->Path();
    }
    std::string FileBytes() const { return wintest::ReadFileBytes(*folder_ / L"Kelvaro.ini"); }

    FieldEvents events_;
    ui::MainWindow window_;
    VolumeController volume_;  // not used by these handlers
    ui::TrayIcon tray_;
    AppContext app_{window_, volume_, tray_, L"", L"Kelvaro.exe", nullptr};
    std::unique_ptr<TempFolder> folder_;
};

TEST_F(Fields, SaveFieldBoundsFromAboveAndSavesWhatTheFieldShows) {
    struct Case {
        Control field;
        const std::string* key;
        std::string typed;
        std::string shown;  // the field's text, also the value saved
        size_t runs;        // handler runs: 2 when the text was replaced
    };
    const Case cases[] = {
        {Control::编辑框_时, &kHour, "24", "23", 2},
        {Control::编辑框_时, &kHour, "23", "23", 1},
        {Control::编辑框_时, &kHour, "-1", "-1", 1},
        {Control::编辑框_时, &kHour, "4294967297", "4294967297", 1},  // reads as 1
        {Control::编辑框_时, &kHour, "4294967320", "23", 2},          // reads as 24
        {Control::编辑框_分, &kMinute, "60", "59", 2},
        {Control::编辑框_分, &kMinute, "59", "59", 1},
        {Control::编辑框_分, &kMinute, "99", "59", 2},
        {Control::编辑框_分, &kMinute, "ab", "ab", 1},
        {Control::编辑框_分, &kMinute, "07", "07", 1},
        {Control::编辑框_分, &kMinute, "\xA3\xB1\xA3\xB5", "\xA3\xB1\xA3\xB5", 1},  // full-width 15
        {Control::编辑框_分, &kMinute, "\xA3\xB6\xA3\xB0", "59", 2},                // full-width 60
        {Control::编辑框_秒, &kSecond, "60", "59", 2},
        {Control::编辑框_秒, &kSecond, "7x", "7x", 1},
        {Control::编辑框_秒, &kSecond, "+5", "+5", 1},
        {Control::目标音量, &kTarget, "101", "100", 2},
        {Control::目标音量, &kTarget, "100", "100", 1},
        {Control::目标音量, &kTarget, "999", "100", 2},
        {Control::目标音量, &kTarget, "-99", "-99", 1},
        {Control::目标音量, &kTarget, "", "", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\" into the field of key " + *c.key);
        UseFolder(L"save-" + std::to_wstring(++n));
        events_.Clear();
        window_.SetText(c.field, c.typed);
        EXPECT_EQ(window_.Text(c.field), c.shown);
        EXPECT_EQ(events_.TextsOf(c.field).size(), c.runs);
        EXPECT_EQ(FileBytes(), kHeader + Line(*c.key, c.shown));
    }
}

TEST_F(Fields, SettingTheSameTextSavesAgain) {
    UseFolder(L"same");
    window_.SetText(Control::编辑框_秒, "5");
    ASSERT_EQ(FileBytes(), kHeader + Line(kSecond, "5"));
    ASSERT_TRUE(wintest::WriteFileBytes(*folder_ / L"Kelvaro.ini", kHeader + Line(kSecond, "9")));
    window_.SetText(Control::编辑框_秒, "5");
    EXPECT_EQ(FileBytes(), kHeader + Line(kSecond, "5"));
}

TEST_F(Fields, TypingTwoThenFourSavesEachKeystroke) {
    UseFolder(L"typing");
    const HWND hour = wintest::ControlWindow(window_, Control::编辑框_时);
    ASSERT_NE(hour, nullptr);
    wintest::Type(hour, L"2");
    EXPECT_EQ(FileBytes(), kHeader + Line(kHour, "2"));
    wintest::Type(hour, L"4");
    EXPECT_EQ(window_.Text(Control::编辑框_时), "23");
    EXPECT_EQ(FileBytes(), kHeader + Line(kHour, "23"));
    // Where the caret stands after a replacement is open: select everything, then delete it.
    ::SendMessageW(hour, EM_SETSEL, 0, -1);
    wintest::Type(hour, L"\b");
    EXPECT_EQ(window_.Text(Control::编辑框_时), "");
    EXPECT_EQ(FileBytes(), kHeader + Line(kHour, "")) << "clearing saves an empty value";
}

TEST_F(Fields, LoadingAnEmptyFileEmptiesAllFourAndWritesTheKeysInOrder) {
    UseFolder(L"load-empty");
    ASSERT_TRUE(wintest::WriteFileBytes(*folder_ / L"Kelvaro.ini", ""));
    LoadSettings(app_);
    for (const Control f : {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量})
        EXPECT_EQ(window_.Text(f), "");
    EXPECT_EQ(FileBytes(), kHeader + Line(kHour, "") + Line(kMinute, "") + Line(kSecond, "") + Line(kTarget, ""));
    std::vector<Control> order;
    for (const auto& e : events_.texts) order.push_back(e.field);
    EXPECT_EQ(order, (std::vector<Control>{Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量}));
    EXPECT_EQ(window_.Text(Control::当前), "100") << "the current-volume field is not a setting";
}

TEST_F(Fields, LoadingBoundsValuesInFieldsAndFile) {
    UseFolder(L"load-bounds");
    ASSERT_TRUE(wintest::WriteFileBytes(*folder_ / L"Kelvaro.ini", kHeader + Line(kHour, "30") + Line(kTarget, "150")));
    LoadSettings(app_);
    EXPECT_EQ(window_.Text(Control::编辑框_时), "23");
    EXPECT_EQ(window_.Text(Control::编辑框_分), "");
    EXPECT_EQ(window_.Text(Control::编辑框_秒), "");
    EXPECT_EQ(window_.Text(Control::目标音量), "100");
    const std::wstring dir = app_.runDirectory;
    EXPECT_EQ(ReadSetting(dir, kHour), "23");
    EXPECT_EQ(ReadSetting(dir, kTarget), "100");
    const std::string bytes = FileBytes();
    EXPECT_NE(bytes.find(Line(kHour, "23")), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(Line(kTarget, "100")), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(Line(kMinute, "")), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(Line(kSecond, "")), std::string::npos) << bytes;
    std::vector<Control> order;
    for (const auto& e : events_.texts) order.push_back(e.field);
    EXPECT_EQ(order, (std::vector<Control>{Control::编辑框_时, Control::编辑框_时, Control::编辑框_分,
                                           Control::编辑框_秒, Control::目标音量, Control::目标音量}))
        << "a replaced value runs its handler once more, nested, before the next key is read";
}

TEST_F(Fields, LoadingKeepsOddTextsAndAddsAMissingKeyEmpty) {
    UseFolder(L"load-missing");
    const std::string original = kHeader + Line(kHour, "4294967297") + Line(kMinute, "\xA3\xB1\xA3\xB5") +
                                 Line(kSecond, "abc");
    ASSERT_TRUE(wintest::WriteFileBytes(*folder_ / L"Kelvaro.ini", original));
    LoadSettings(app_);
    EXPECT_EQ(window_.Text(Control::编辑框_时), "4294967297");
    EXPECT_EQ(window_.Text(Control::编辑框_分), "\xA3\xB1\xA3\xB5");
    EXPECT_EQ(window_.Text(Control::编辑框_秒), "abc");
    EXPECT_EQ(window_.Text(Control::目标音量), "") << "a missing target empties the field, not 100";
    EXPECT_EQ(FileBytes(), original + Line(kTarget, ""));
}

}  // namespace
}  // namespace kelvaro
