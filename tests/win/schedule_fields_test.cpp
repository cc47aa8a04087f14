// The four schedule fields on a real main window: each change saved with its bound, the
// change that makes the settings file, the loading of the file into the fields, and the record
// of the run that every save writes beside them.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/run_record.h"
#include "app/schedule_fields.h"
#include "settings/settings_file.h"
#include "settings_file_support.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using wintest::kHeader, wintest::kHour, wintest::kMinute, wintest::kSecond, wintest::kSection, wintest::kTarget;
using wintest::Line, wintest::ReadSetting, wintest::RetryWritesNothing;
using wintest::TempFolder;
using testsupport::HoldFile;
using ui::Control;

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
        ASSERT_EQ(window_.Create(wintest::Module(), events_), ui::CreateResult::Running);
        events_.Clear();
    }
    void UseFolder(const std::wstring& tag) {
        folder_ = std::make_unique<TempFolder>(tag);
        UseRunDirectory(folder_->Path());
    }
    void UseRunDirectory(const std::wstring& dir) {
        app_.runDirectory = dir;
        app_.settings = SettingsFile(dir);
    }
    // A folder whose settings file exists already, as after the first change.
    void UseFolderWithFile(const std::wstring& tag, const std::string& bytes = "") {
        UseFolder(tag);
        ASSERT_TRUE(wintest::WriteFileBytes(*folder_ / L"Kelvaro.ini", bytes));
    }
    std::string FourFields(const std::string& hour, const std::string& minute, const std::string& second,
                           const std::string& target) const {
        return kHeader + Line(kHour, hour) + Line(kMinute, minute) + Line(kSecond, second) + Line(kTarget, target);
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
        UseFolderWithFile(L"save-" + std::to_wstring(++n));
        events_.Clear();
        window_.SetText(c.field, c.typed);
        EXPECT_EQ(window_.Text(c.field), c.shown);
        EXPECT_EQ(events_.TextsOf(c.field).size(), c.runs);
        EXPECT_EQ(FileBytes(), kHeader + Line(*c.key, c.shown));
    }
}

TEST_F(Fields, SettingTheSameTextSavesAgain) {
    UseFolderWithFile(L"same");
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
    EXPECT_EQ(FileBytes(), FourFields("2", "", "", "100")) << "the first key makes the file with all four";
    wintest::Type(hour, L"4");
    EXPECT_EQ(window_.Text(Control::编辑框_时), "23");
    EXPECT_EQ(FileBytes(), FourFields("23", "", "", "100"));
    // Where the caret stands after a replacement is open: select everything, then delete it.
    ::SendMessageW(hour, EM_SETSEL, 0, -1);
    wintest::Type(hour, L"\b");
    EXPECT_EQ(window_.Text(Control::编辑框_时), "");
    EXPECT_EQ(FileBytes(), FourFields("", "", "", "100")) << "clearing saves an empty value";
}

// The change that makes the settings file writes the four fields as they stand, in the order
// 时, 分, 秒, 目标音量, the changed one with its bounded text; later changes write their own key.
TEST_F(Fields, TheChangeThatMakesTheFileWritesAllFourAsTheyStand) {
    struct Case {
        const char* what;
        Control field;
        std::string text;
        std::string file;
    };
    const Case cases[] = {
        {"the hour, the target left at 100", Control::编辑框_时, "7", FourFields("7", "", "", "100")},
        {"the second", Control::编辑框_秒, "0", FourFields("", "", "0", "100")},
        {"the target, bounded", Control::目标音量, "150", FourFields("", "", "", "100")},
        {"the target emptied", Control::目标音量, "", FourFields("", "", "", "")},
        {"the minute, bounded", Control::编辑框_分, "75", FourFields("", "59", "", "100")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields as the form shows them, set while there is no folder to write to.
        UseFolder(L"creates-" + std::to_wstring(++n));
        UseRunDirectory(folder_->Path() + L"\\missing");
        for (const Control f : {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒}) window_.SetText(f, "");
        window_.SetText(Control::目标音量, "100");
        UseRunDirectory(folder_->Path());
        ASSERT_FALSE(wintest::FileIsThere(*folder_ / L"Kelvaro.ini"));
        window_.SetText(c.field, c.text);
        EXPECT_EQ(FileBytes(), c.file);
    }

    // With the file there, a change writes its own key alone: a file written by hand without the
    // target stays without it.
    UseFolderWithFile(L"creates-later", kHeader + Line(kHour, "7"));
    window_.SetText(Control::编辑框_分, "5");
    EXPECT_EQ(FileBytes(), kHeader + Line(kHour, "7") + Line(kMinute, "5"));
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

// A loading that could not read the file (held past its short wait) shows the fields empty and
// runs none of their handlers: nothing of it is saved, not even once the file is free again a
// moment later, before a handler would have written.
TEST_F(Fields, LoadingAFileThatCouldNotBeReadShowsEmptyFieldsAndSavesNothing) {
    const std::string original = kHeader + Line(kHour, "7") + Line(kTarget, "20");
    UseFolderWithFile(L"load-held", original);
    {
        win::ScopedFileHandle held = HoldFile(*folder_ / L"Kelvaro.ini", 0);
        ASSERT_TRUE(held);
        LoadSettings(app_);
    }
    for (const Control f : {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量})
        EXPECT_EQ(window_.Text(f), "");
    EXPECT_TRUE(events_.texts.empty()) << "a field's handler ran for a value that was never read";
    EXPECT_TRUE(RetryWritesNothing(app_.settings, *folder_ / L"Kelvaro.ini")) << "a save of the empty fields was kept";
    EXPECT_EQ(FileBytes(), original);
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

// An edit that another process kept from the file is tried once more as the program ends
// (the close question's Yes, the end of the session): with the file free by then, it lands.
// Before the start has recorded the run, ending writes no record.
TEST_F(Fields, AHeldEditIsTriedOnceMoreAtTheEnd) {
    UseFolderWithFile(L"held-at-end", FourFields("7", "30", "0", "20"));
    const std::wstring file = *folder_ / L"Kelvaro.ini";
    SaveRunRecord(app_);
    EXPECT_EQ(FileBytes(), FourFields("7", "30", "0", "20")) << "no run recorded yet: nothing written";
    {
        win::ScopedFileHandle held = HoldFile(file, 0);
        ASSERT_TRUE(held);
        window_.SetText(Control::编辑框_分, "45");
    }
    EXPECT_EQ(FileBytes(), FourFields("7", "30", "0", "20"));
    SaveRunRecord(app_);
    EXPECT_EQ(FileBytes(), FourFields("7", "45", "0", "20"));
    EXPECT_TRUE(RetryWritesNothing(app_.settings, file)) << "the save that landed is still kept";
}

// Once the start has recorded the run, every save of a field writes the record beside the
// settings, in a section of its own after them; the user's lines stay as they were.
TEST_F(Fields, EverySaveRecordsTheRunBesideTheSettings) {
    UseFolderWithFile(L"record", "; mine\r\n" + FourFields("7", "30", "0", "20"));
    StartRunRecord(app_);
    window_.SetText(Control::目标音量, "35");
    const std::string bytes = FileBytes();
    const std::string settings = "; mine\r\n" + FourFields("7", "30", "0", "35");
    ASSERT_EQ(bytes.substr(0, settings.size()), settings);
    const std::string record = bytes.substr(settings.size());
    const std::string header = std::string("[") + texts::kRecordSection + "]\r\n" + texts::kKeyLastRun + "=";
    ASSERT_EQ(record.substr(0, header.size()), header) << record;
    const std::string when = record.substr(header.size(), record.size() - header.size() - 2);
    EXPECT_TRUE(LocalSecondsOfText(when).has_value()) << when;
    EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
}

}  // namespace
}  // namespace kelvaro
