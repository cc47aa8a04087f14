// The program's end on a real main window, with the program's handlers and the program entry's
// own end and message loop: a handler that asks for the end, or one that throws, leaves the
// window in place, and the loop ends; the windows go only after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "app/app_context.h"
#include "app/kelvaro_app.h"
#include "app/program.h"
#include "app/run_record.h"
#include "app/shutdown.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/tray_rules.h"
#include "schedule/local_clock.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"
#include "stand_ins.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::g_iconInArea, wintest::NoDeviceSource, wintest::RecordingShell;

// 2031-03-09 12:00:00 UTC, and the times of later events.
constexpr int64_t kStarted = 1930824000;
constexpr int64_t kAtMessage = kStarted + 60;
constexpr int64_t kAtEnd = kStarted + 120;

// The schedule's clock; while g_clockFails it throws, as an allocation deep in a handler may.
int64_t g_now = 0;
bool g_clockFails = false;
int64_t TestClock() {
    if (g_clockFails) throw std::bad_alloc();
    return g_now;
}

std::string RecordTextOf(int64_t calendarTime) { return LocalTimeText(*LocalClockOf(calendarTime)); }

// The program's handlers behind the window's events. The test does what the start-up sequence
// would (its single-instance guard and autostart value are not this test's).
class ProgramEvents final : public ui::MainWindowEvents {
public:
    KelvaroApp* program = nullptr;
    bool OnCreated() override { return true; }
    void OnTextChanged(Control field) override {
        if (program) program->OnTextChanged(field);
    }
    void OnClicked(Control button) override {
        if (program) program->OnClicked(button);
    }
    void OnTick() override {
        if (program) program->OnTick();
    }
    void OnTrayEvent(int32_t kind) override {
        if (program) program->OnTrayEvent(kind);
    }
    void OnShown() override {
        if (program) program->OnShown();
    }
    void OnActivated() override {
        if (program) program->OnActivated();
    }
    void OnGotFocus() override {
        if (program) program->OnGotFocus();
    }
    void OnTaskbarCreated() override {
        if (program) program->OnTaskbarCreated();
    }
    void OnSuspending() override {
        if (program) program->OnSuspending();
    }
    void OnResumed() override {
        if (program) program->OnResumed();
    }
    void OnSessionEnding(bool mustEnd) override {
        if (program) program->OnSessionEnding(mustEnd);
    }
    void OnDestroying() override {
        if (program) program->OnDestroying();
    }
};

// One run of the program, shown with its tray icon, its settings file in a folder of its own
// and the run recorded at kStarted; it ends as the program entry ends it.
class ProgramRun {
public:
    ProgramRun() { app.exitProgram = [this](uint32_t code) { HideAndPostQuit(app, code); }; }
    // The windows go before the handlers, as the entry lets them go.
    ~ProgramRun() { window.Destroy(); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Gives whether the run is set up.
    bool Start() {
        wintest::PumpFor(10);  // drops a quit an earlier run may have left for this thread
        g_now = kStarted;
        g_clockFails = false;
        g_iconInArea = false;
        if (window.Create(wintest::Module(), events) != ui::CreateResult::Running) return false;
        tray.SetOwner(window.Handle());
        app.runDirectory = folder.Path();
        app.settings = SettingsFile(app.runDirectory);
        events.program = &program;
        if (!wintest::WriteFileBytes(settingsPath, std::string("[") + texts::kSection + "]\r\n")) return false;
        StartRunRecord(app);
        SaveRunRecord(app);
        tray.Show(window.Icon(), texts::kTrayTip);
        window.SetVisible(true);
        return Recorded().lastRun == RecordTextOf(kStarted) && g_iconInArea && ::IsWindowVisible(window.Handle());
    }

    // A save of the minute that a scanner holding the file kept from being made: it waits.
    bool HoldASave() {
        {
            win::ScopedFileHandle held(::CreateFileW(settingsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!held) return false;
            window.SetText(Control::编辑框_分, "45");
        }
        return Saved(texts::kKeyMinute).empty();
    }

    // The message loop of the program entry, until it ends; false when it had not ended after
    // five seconds (a quit of the test's own ends it then).
    bool LoopEnds() {
        std::atomic<bool> ended{false};
        std::atomic<bool> stopped{false};
        const DWORD thread = ::GetCurrentThreadId();
        std::thread watch([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!ended && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ended) return;
            stopped = true;
            ::PostThreadMessageW(thread, WM_QUIT, 0, 0);
        });
        RunMessageLoop(window);
        ended = true;
        watch.join();
        return !stopped;
    }

    RunRecord Recorded() const { return SettingsFile(folder.Path()).Read({}).record; }
    std::string Saved(const char* key) const { return SettingsFile(folder.Path()).Read({key}).values.at(0); }
    HWND Field(Control field) const { return wintest::ControlWindow(window, field); }

    wintest::TempFolder folder{L"shutdown"};
    std::wstring settingsPath = folder / L"Kelvaro.ini";
    ProgramEvents events;
    ui::MainWindow window;
    VolumeController volume{std::make_unique<NoDeviceSource>()};  // nothing here is about the volume
    ui::TrayIcon tray{nullptr, &RecordingShell};
    AppContext app{window, volume, tray, L"", L"Kelvaro.exe", nullptr, &TestClock};
    KelvaroApp program{app};
};

// A handler that throws, whichever window procedure delivered its event, ends the program the
// one way: the save that waited is written, the window is hidden and the tray icon gone but
// nothing is destroyed inside the procedure, the loop ends and the exit code says the run
// failed. When the entry then lets go of the windows, the record of the run is written as at
// every end.
TEST(ProgramEnd, AHandlerThatThrowsWritesTheHeldSaveAndEndsTheLoopWithTheFailureCode) {
    const struct {
        const char* name;
        std::function<void(ProgramRun&)> deliver;  // brings a handler to run once the loop runs
    } cases[] = {
        {"the tick, from the second timer", [](ProgramRun& r) { r.window.StartSecondTimer(); }},
        {"typing in a field, through the edit box's procedure",
         [](ProgramRun& r) { ::PostMessageW(r.Field(Control::编辑框_时), WM_CHAR, L'7', 1); }},
        {"the computer going to sleep",
         [](ProgramRun& r) { ::PostMessageW(r.window.Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0); }},
        {"the end of the session",
         [](ProgramRun& r) {
             ::PostMessageW(r.window.Handle(), WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.HoldASave());
        g_now = kAtMessage;
        g_clockFails = true;
        c.deliver(run);

        ASSERT_TRUE(run.LoopEnds()) << "the failure did not end the message loop";
        EXPECT_EQ(run.app.exitCode, kExitCodeAfterFailure);
        EXPECT_EQ(run.Saved(texts::kKeyMinute), "45") << "the save that waited was lost";
        EXPECT_TRUE(run.window.Exists()) << "the window was destroyed inside its own procedure";
        EXPECT_FALSE(::IsWindowVisible(run.window.Handle()));
        EXPECT_FALSE(g_iconInArea) << "the tray icon outlived the end";

        g_clockFails = false;
        g_now = kAtEnd;
        run.window.Destroy();
        EXPECT_EQ(run.Recorded().lastRun, RecordTextOf(kAtEnd)) << "the end of the run was not recorded";
    }
}

// The system closes the program (the Restart Manager): its handler writes the record and the
// held save and ends the program, yet the window stays until the loop has ended, and what
// the window still delivers before that changes nothing: a click on the tray icon does not
// show it again, typing in a field saves nothing. The loop ends with exit code 0.
TEST(ProgramEnd, AnEndAskedInAHandlerLeavesTheWindowInPlaceAndNothingLaterActs) {
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.HoldASave());
    g_now = kAtMessage;
    const HWND main = run.window.Handle();
    ::PostMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    // On their way when the end came: handled before the loop finds the quit.
    ::PostMessageW(main, kTrayCallbackMessage, 100, WM_LBUTTONUP);
    ::PostMessageW(run.Field(Control::编辑框_时), WM_CHAR, L'7', 1);

    ASSERT_TRUE(run.LoopEnds()) << "the end did not end the message loop";
    EXPECT_EQ(run.app.exitCode, 0u);
    EXPECT_EQ(run.Recorded().lastRun, RecordTextOf(kAtMessage));
    EXPECT_EQ(run.Saved(texts::kKeyMinute), "45") << "the save that waited";
    EXPECT_EQ(run.window.Text(Control::编辑框_时), "7") << "the typing did not reach the field";
    EXPECT_EQ(run.Saved(texts::kKeyHour), "") << "a field was saved after the end";
    EXPECT_TRUE(run.window.Exists()) << "the window was destroyed inside its own procedure";
    EXPECT_FALSE(::IsWindowVisible(main)) << "the tray click after the end showed the window";
    EXPECT_FALSE(g_iconInArea) << "the tray icon outlived the end";
}

}  // namespace
}  // namespace kelvaro
