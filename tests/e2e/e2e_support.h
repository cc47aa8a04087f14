// What every end-to-end test file shares: the running test's name, a settings file's exact
// bytes, a fixture that starts the program and cleans up after it, the window's place on the
// screen, the tray icon's click steps and the close question.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {

inline std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// A settings file as the profile functions write it: section 配置, one key=value line per
// entry in this order, CRLF, GBK.
inline std::string SettingsBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = std::string("[") + texts::kSection + "]\r\n";
    for (const auto& [key, value] : entries) out += key + "=" + value + "\r\n";
    return out;
}

// The settings file's bytes without the record of the program's runs that the program keeps in
// a section of its own (the last one of a file it added it to): what the settings are.
inline std::optional<std::string> WithoutRunRecord(std::optional<std::string> bytes) {
    if (!bytes) return bytes;
    const std::string header = std::string("[") + texts::kRecordSection + "]\r\n";
    std::size_t at = bytes->rfind(header);
    if (at == std::string::npos || (at != 0 && (*bytes)[at - 1] != '\n' && (*bytes)[at - 1] != '\r')) return bytes;
    std::size_t end = at + header.size();
    while (end < bytes->size() && (*bytes)[end] != '[') {
        const std::size_t next = bytes->find('\n', end);
        end = next == std::string::npos ? bytes->size() : next + 1;
    }
    bytes->erase(at, end - at);
    return bytes;
}

// The record's value of a key (kKeyLastRun, kKeyLastChange) in the file's bytes, if it has one.
inline std::optional<std::string> RunRecordValue(const std::optional<std::string>& bytes, const char* key) {
    if (!bytes) return std::nullopt;
    const std::string header = std::string("[") + texts::kRecordSection + "]\r\n";
    const std::size_t section = bytes->rfind(header);
    if (section == std::string::npos) return std::nullopt;
    const std::string line = std::string("\n") + key + "=";
    const std::size_t at = bytes->find(line, section + header.size() - 1);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t begin = at + line.size();
    return bytes->substr(begin, bytes->find('\r', begin) - begin);
}

inline std::optional<std::string> SettingsFileBytes(const Program& p) {
    return WithoutRunRecord(ReadFileBytes(p.settingsPath()));
}

// Starts the program in a run directory named after the test, and ends every program it
// started when the test is over.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstanceEventExists())
            << "an instance of the program already runs in this session; this start would be a second one";
    }
    void TearDown() override {
        EndPrograms();
        // Every start writes the autostart value; it must not outlive the test, or the
        // prefix would start the program by itself in its next session.
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
    }

    std::wstring RunName() const { return RunNameFrom(CurrentTestName()); }

    // One instance at a time: the programs started before are ended first, and the start
    // empties the run directory.
    Program& Start(LaunchOptions options = {}) {
        EndPrograms();
        return Launch(std::move(options));
    }
    Program& StartWithSettings(std::string settings) {
        LaunchOptions o;
        o.settings = std::move(settings);
        return Start(std::move(o));
    }
    // One more start in the same run directory, while the programs before run on.
    Program& StartBeside(const std::wstring& exeName = L"Kelvaro.exe") {
        LaunchOptions o;
        o.keepRunDirectory = true;
        o.exeName = exeName;
        return Launch(std::move(o));
    }
    void EndPrograms() { programs_.clear(); }

private:
    Program& Launch(LaunchOptions options) {
        if (options.runName.empty()) options.runName = RunName();
        programs_.push_back(std::make_unique<Program>(options));
        return *programs_.back();
    }

    std::vector<std::unique_ptr<Program>> programs_;
};

inline std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

inline bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

// Where the main window appears: centred across the screen, a quarter of the free height
// from the top.
inline RECT MainWindowPlace() {
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - kMainWidth) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - kMainHeight) / 4;
    return {left, top, left + kMainWidth, top + kMainHeight};
}

// The main window shown, restored, at its place.
inline void ExpectAtItsPlace(HWND main) {
    WindowFacts f = ReadWindowFacts(main);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(SameRect(f.rect, MainWindowPlace())) << Describe(f.rect);
    EXPECT_FALSE(f.iconic);
    EXPECT_FALSE(::IsZoomed(main));
}

// One event of the tray icon and whether the main window is to be shown after it.
struct TrayStep {
    const char* what;
    UINT mouse;
    bool visibleAfter;
};

// Sends each event in turn: the window is shown or hidden as the step says, never minimized,
// shown at its place and fading in to opaque, and the program shows no menu or other window at
// the icon. iconCheck says what the tray is to show after each step.
inline void ExpectTraySteps(Program& p, HWND main, const std::vector<TrayStep>& steps,
                            const std::function<void()>& iconCheck) {
    for (const TrayStep& st : steps) {
        SCOPED_TRACE(st.what);
        ASSERT_TRUE(p.trayEvent(st.mouse));
        EXPECT_EQ(::IsWindowVisible(main) != 0, st.visibleAfter);
        EXPECT_FALSE(::IsIconic(main));
        if (st.visibleAfter) {
            ExpectAtItsPlace(main);
            EXPECT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; })) << "the fade-in ends opaque";
        }
        for (HWND w : p.topLevelWindows())
            if (w != main) {
                EXPECT_FALSE(::IsWindowVisible(w)) << "no menu or other window at the tray icon";
            }
        iconCheck();
    }
}

// Where a box centred over a window goes: halves rounded to the nearest, halves away from zero.
inline POINT CentredOver(const RECT& window, const RECT& box) {
    const auto half = [](int free) { return static_cast<int>(std::lround(free / 2.0)); };
    return {window.left + half((window.right - window.left) - (box.right - box.left)),
            window.top + half((window.bottom - window.top) - (box.bottom - box.top))};
}

// A message box's title and text, byte for byte.
inline void ExpectBoxTexts(HWND box, const std::string& title, const std::string& text) {
    MessageBoxFacts f = ReadMessageBox(box);
    EXPECT_EQ(f.title, title) << HexBytes(f.title);
    EXPECT_EQ(f.text, text) << HexBytes(f.text);
}

// The close question, as the program shows it over its main window, which stood at mainRect.
inline void ExpectCloseQuestion(HWND box, HWND main, const RECT& mainRect) {
    ExpectBoxTexts(box, texts::kCloseTitle, texts::kCloseText);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), main);
    EXPECT_NE(::GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(::GetDlgItem(box, IDNO), nullptr);
    EXPECT_FALSE(::IsWindowVisible(main)) << "the window is hidden while the question is open";
    EXPECT_FALSE(HasWindowProperty(main, "SetMessageBoxHook_hHook"))
        << "the centring hook is still waiting for its box";
    // The box may be put in its place as it is first activated, just after it is shown.
    RECT r{};
    auto centred = [&] {
        ::GetWindowRect(box, &r);
        const POINT at = CentredOver(mainRect, r);
        return r.left == at.x && r.top == at.y;
    };
    EXPECT_TRUE(WaitUntil(centred, Ms{1000})) << "box " << Describe(r) << " over " << Describe(mainRect);
}

// The notice a second start shows: the program's title and text, one OK button and no
// other, owned by no window.
inline void ExpectInstanceNotice(HWND box) {
    ExpectBoxTexts(box, texts::kInstanceTitle, texts::kInstanceText);
    EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
    EXPECT_EQ(::GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(::GetDlgItem(box, IDCANCEL), nullptr);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
}

}  // namespace kelvaro::e2e
