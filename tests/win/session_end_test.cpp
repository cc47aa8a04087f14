// The end of the session on a real main window, with the program's handlers: the messages as
// the system sends them at a logoff, a shutdown or a close by the Restart Manager, and what
// each one writes into the settings file and whether the program ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "app/close_question.h"
#include "app/kelvaro_app.h"
#include "app/run_record.h"
#include "app/schedule_fields.h"
#include "app/shutdown.h"
#include "schedule/local_clock.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"
#include "settings_file_support.h"
#include "stand_ins.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::g_iconInArea, wintest::NoDeviceSource, wintest::RecordingShell;
using wintest::TempFolder;

int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// 2031-03-09 12:00:00 UTC and a minute later: the record's times before and at the message.
constexpr int64_t kStarted = 1930824000;
constexpr int64_t kAtMessage = kStarted + 60;

std::string RecordTextOf(int64_t calendarTime) { return LocalTimeText(*LocalClockOf(calendarTime)); }

// The events a main window reports, the ones of the end handed to the program's handlers and
// the edits of the fields saved as the program saves them.
class EndHandlers : public wintest::RecordingEvents {
public:
    KelvaroApp* program = nullptr;
    AppContext* app = nullptr;
    void OnTextChanged(Control field) override {
        RecordingEvents::OnTextChanged(field);
        if (app && field != Control::当前) SaveField(*app, field);
    }
    void OnClicked(Control button) override {
        if (app && button == Control::关闭) OnCloseClicked(*app);
    }
    void OnSessionEnding(bool mustEnd) override {
        if (program) program->OnSessionEnding(mustEnd);
    }
    void OnDestroying() override {
        if (program) program->OnDestroying();
    }
};

// One run of the program on a main window of its own: in the tray, its settings file in a
// folder of its own, the run recorded at kStarted.
class ProgramInTray {
public:
    ProgramInTray() = default;
    // The windows go before the handlers that hear of it, as the program entry lets them go.
    ~ProgramInTray() { window.Destroy(); }
    ProgramInTray(const ProgramInTray&) = delete;
    ProgramInTray& operator=(const ProgramInTray&) = delete;

    // Gives whether the run is set up.
    bool Start() {
        g_now = kStarted;
        g_iconInArea = false;
        events.window = &window;
        if (window.Create(wintest::Module(), events) != ui::CreateResult::Running) return false;
        tray.SetOwner(window.Handle());
        app.runDirectory = folder.Path();
        app.settings = SettingsFile(app.runDirectory);
        events.app = &app;
        events.program = &program;
        if (!wintest::WriteFileBytes(settingsPath, std::string("[") + texts::kSection + "]\r\n")) return false;
        StartRunRecord(app);
        SaveRunRecord(app);
        tray.Show(window.Icon(), texts::kTrayTip);
        return Recorded().lastRun == RecordTextOf(kStarted) && g_iconInArea;
    }

    RunRecord Recorded() const { return SettingsFile(folder.Path()).Read({}).record; }
    std::string SavedMinute() const { return SettingsFile(folder.Path()).Read({texts::kKeyMinute}).values.at(0); }

    // A save of the minute that a scanner holding the file kept from being made: it waits (the
    // tests show that it was kept by where it lands).
    bool HoldASave() {
        {
            win::ScopedFileHandle held(::CreateFileW(settingsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!held) return false;
            window.SetText(Control::编辑框_分, "45");
        }
        return window.Text(Control::编辑框_分) == "45" && SavedMinute().empty();
    }

    TempFolder folder{L"session-end"};
    std::wstring settingsPath = folder / L"Kelvaro.ini";
    EndHandlers events;
    ui::MainWindow window;
    VolumeController volume{std::make_unique<NoDeviceSource>()};  // nothing here is about the volume
    ui::TrayIcon tray{nullptr, &RecordingShell};
    std::vector<uint32_t> exits;
    // The program's own end: the window hidden, the tray icon down and the quit posted; the
    // windows go after the message loop.
    AppContext app{window, volume, tray, L"", L"Kelvaro.exe",
                    [this](uint32_t code) {
                        exits.push_back(code);
                        HideAndPostQuit(app, code);
                    },
                    &TestClock};
    KelvaroApp program{app};
};

// Whether a quit waits for this thread's message loop (taken from the queue).
bool TakeQuit() {
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// Each message of the end alone, as the system sends it: the question is answered at once
// and writes nothing; only an end that happens writes the record and the save that waits; a
// close by the Restart Manager then ends the program as Yes does.
TEST(SessionEnd, OnlyAnEndThatHappensWritesAndACloseByTheSystemEndsTheProgram) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wp;
        LPARAM lp;
        bool writes;
        bool ends;
    } cases[] = {
        {"the question at a shutdown", WM_QUERYENDSESSION, 0, 0, false, false},
        {"the question at a logoff", WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF), false, false},
        {"the question of the Restart Manager", WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, false, false},
        {"a logoff refused elsewhere", WM_ENDSESSION, FALSE, static_cast<LPARAM>(ENDSESSION_LOGOFF), false, false},
        {"a close by the Restart Manager refused", WM_ENDSESSION, FALSE, ENDSESSION_CLOSEAPP, false, false},
        {"a shutdown", WM_ENDSESSION, TRUE, 0, true, false},
        {"a logoff", WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF), true, false},
        {"a forced end", WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_CRITICAL), true, false},
        {"a close by the Restart Manager", WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, true, true},
        {"a forced close by the Restart Manager", WM_ENDSESSION, TRUE,
         static_cast<LPARAM>(ENDSESSION_CLOSEAPP | ENDSESSION_CRITICAL), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramInTray run;
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.HoldASave());
        g_now = kAtMessage;
        const LRESULT answer = ::SendMessageW(run.window.Handle(), c.message, c.wp, c.lp);
        if (c.message == WM_QUERYENDSESSION) {
            EXPECT_EQ(answer, TRUE) << "the program stood in the way of the end";
        }
        EXPECT_EQ(run.Recorded().lastRun, RecordTextOf(c.writes ? kAtMessage : kStarted));
        EXPECT_EQ(run.SavedMinute(), c.writes ? "45" : "") << "the save that waited";
        if (c.writes) {
            EXPECT_TRUE(wintest::RetryWritesNothing(run.app.settings, run.settingsPath))
                << "the save that landed is still kept";
        } else {
            run.app.settings.RetryHeld(wintest::DueNow());
            EXPECT_EQ(run.SavedMinute(), "45") << "the save that waits was not kept";
        }
        EXPECT_EQ(run.exits, c.ends ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
        EXPECT_EQ(TakeQuit(), c.ends) << "the message loop's end";
        EXPECT_EQ(g_iconInArea, !c.ends) << "the tray icon";
    }
}

// The whole sequence of a logoff: the question first, then the end; the record carries the
// time of the end, not of the question.
TEST(SessionEnd, TheRecordIsWrittenAtTheEndNotAtTheQuestion) {
    ProgramInTray run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.HoldASave());
    g_now = kStarted + 10;
    const HWND main = run.window.Handle();
    ASSERT_EQ(::SendMessageW(main, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)), TRUE);
    EXPECT_EQ(run.Recorded().lastRun, RecordTextOf(kStarted));
    EXPECT_EQ(run.SavedMinute(), "");
    g_now = kAtMessage;
    ::SendMessageW(main, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
    EXPECT_EQ(run.Recorded().lastRun, RecordTextOf(kAtMessage));
    EXPECT_EQ(run.SavedMinute(), "45");
    EXPECT_FALSE(TakeQuit()) << "at a logoff the system ends the process itself";
    EXPECT_TRUE(run.exits.empty());
}

BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(w) || std::wstring(cls) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(lp) = w;
    return FALSE;
}

HWND ShownBox() {
    HWND box = nullptr;
    ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
    return box;
}

// Closed by the Restart Manager while the close question is up: the program ends, the
// question with it, and nothing of it stays behind (no tray icon put back for a No).
TEST(SessionEnd, ACloseByTheSystemWhileTheQuestionIsUpEndsTheProgram) {
    wintest::PumpFor(10);  // drops the quit an earlier window's end may have left for this thread
    ProgramInTray run;
    ASSERT_TRUE(run.Start());
    run.window.SetVisible(true);
    const HWND main = run.window.Handle();
    std::atomic<bool> sent{false};
    std::atomic<HWND> box{nullptr};
    std::thread system([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(box = ShownBox()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!box) return;
        DWORD_PTR answer = 0;
        sent = ::SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_NORMAL, 5000, &answer) != 0;
        // Whatever happened, no question is left open.
        if (HWND b = ShownBox()) ::PostMessageW(::GetDlgItem(b, IDNO), BM_CLICK, 0, 0);
    });
    OnCloseClicked(run.app);
    system.join();

    ASSERT_NE(box.load(), nullptr) << "no question was asked";
    EXPECT_TRUE(sent) << "the end did not reach the window";
    EXPECT_FALSE(::IsWindow(box.load())) << "the question outlived the program";
    EXPECT_EQ(run.exits, std::vector<uint32_t>{0});
    EXPECT_TRUE(TakeQuit()) << "the question's box kept the message loop's end";
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_FALSE(g_iconInArea) << "a tray icon outlived the program";
    EXPECT_FALSE(run.tray.Shown());
}

}  // namespace
}  // namespace kelvaro
