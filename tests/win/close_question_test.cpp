// The close question on a real main window, answered from another thread as a user would:
// what a tray click and another close request do while it is up, and where No leaves the
// window.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/app_context.h"
#include "app/close_question.h"
#include "app/tray_actions.h"
#include "ui/close_confirmation.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/tray_rules.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"
#include "stand_ins.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::NoDeviceSource;
using wintest::ShownState;

// A shell that takes every icon.
BOOL WINAPI TakingShell(DWORD, NOTIFYICONDATAW*) { return TRUE; }

// The program's handlers of the close button and the tray icon.
class ShellHandlers : public wintest::RecordingEvents {
public:
    AppContext* app = nullptr;
    int closeRequests = 0;
    void OnClicked(Control button) override {
        RecordingEvents::OnClicked(button);
        if (button != Control::关闭 || !app) return;
        ++closeRequests;
        OnCloseClicked(*app);
    }
    void OnTrayEvent(int32_t kind) override {
        if (app) kelvaro::OnTrayEvent(*app, kind);
    }
};

BOOL CALLBACK CollectMessageBox(HWND w, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && std::wstring(cls) == L"#32770")
        reinterpret_cast<std::set<HWND>*>(lp)->insert(w);
    return TRUE;
}

// The shown message boxes (class #32770) of this process.
std::set<HWND> MessageBoxes() {
    std::set<HWND> boxes;
    ::EnumWindows(&CollectMessageBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CloseQuestion : public ::testing::Test {
protected:
    void SetUp() override {
        events_.window = &window_;
        ASSERT_EQ(window_.Create(wintest::Module(), events_), ui::CreateResult::Running);
        events_.app = &app_;
        tray_.SetOwner(window_.Handle());
        window_.SetVisible(true);
    }

    ShellHandlers events_;
    ui::MainWindow window_;
    VolumeController volume_{std::make_unique<NoDeviceSource>()};  // 当前 shows -1 and sets nothing
    ui::TrayIcon tray_{nullptr, &TakingShell};
    AppContext app_{window_, volume_, tray_, L"", L"Kelvaro.exe", nullptr};
};

// While the question is up, a click on the tray icon and another close request (a WM_CLOSE
// from another thread) are handled without a second question, and the window stays hidden
// behind it; after No it is hidden, not minimized, and the tray icon brings it back.
TEST_F(CloseQuestion, ATrayClickAndAnotherCloseMeanwhileAskNothingMoreAndNoLeavesTheWindowHidden) {
    const HWND main = window_.Handle();
    std::atomic<int> mostBoxes{0};
    std::atomic<bool> sawMainShown{false};
    std::atomic<bool> trayClickAnswered{false}, closeAnswered{false};
    std::atomic<bool> asked{false};
    std::thread user([&] {
        if (!WaitFor([] { return !MessageBoxes().empty(); }, std::chrono::seconds(5))) return;
        DWORD_PTR answer = 0;
        trayClickAnswered = ::SendMessageTimeoutW(main, kTrayCallbackMessage, 100, WM_LBUTTONUP,
                                                  SMTO_NORMAL, 2000, &answer) != 0;
        sawMainShown = sawMainShown || ::IsWindowVisible(main);
        closeAnswered = ::SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
        sawMainShown = sawMainShown || ::IsWindowVisible(main);
        mostBoxes = static_cast<int>(MessageBoxes().size());
        // No, to every question there is, so that the test ends whatever happened.
        asked = true;
        for (int i = 0; i < 5 && !MessageBoxes().empty(); ++i) {
            for (HWND b : MessageBoxes()) ::PostMessageW(::GetDlgItem(b, IDNO), BM_CLICK, 0, 0);
            WaitFor([] { return MessageBoxes().empty(); }, std::chrono::seconds(1));
        }
    });
    OnCloseClicked(app_);
    user.join();

    ASSERT_TRUE(asked) << "no question was asked";
    EXPECT_TRUE(trayClickAnswered) << "the tray click was not handled while the question was up";
    EXPECT_TRUE(closeAnswered) << "the close request was not handled while the question was up";
    EXPECT_EQ(mostBoxes, 1) << "a question inside the question";
    EXPECT_EQ(events_.closeRequests, 1) << "the WM_CLOSE never reached the window";
    EXPECT_FALSE(sawMainShown) << "the window came out from behind the question";
    EXPECT_FALSE(app_.askingToEnd);

    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main)) << "No left a minimized window, which has no taskbar button";
    EXPECT_TRUE(tray_.Shown()) << "no way back to the window";
    kelvaro::OnTrayEvent(app_, kTrayLeftClick);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_EQ(ShownState(window_.Handle()), wintest::Shown::Normal);
}

// What a WH_CBT hook of this thread installed before the question saw of the question's box.
struct EarlierHookSaw {
    HWND owner = nullptr;
    HWND created = nullptr;    // the box, made with the owner
    bool activated = false;    // the box's activation
};
EarlierHookSaw* g_earlierHook = nullptr;
LRESULT CALLBACK EarlierHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && g_earlierHook) {
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
        if (cs && cs->hwndParent == g_earlierHook->owner) g_earlierHook->created = reinterpret_cast<HWND>(wp);
    }
    if (code == HCBT_ACTIVATE && g_earlierHook && g_earlierHook->created &&
        reinterpret_cast<HWND>(wp) == g_earlierHook->created)
        g_earlierHook->activated = true;
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// The box's centring hook passes every event on: a hook another part of the process put on the
// thread before (an accessibility or input helper's) sees the box made and activated.
TEST_F(CloseQuestion, TheBoxCentringPassesTheEventsOnToAnEarlierHook) {
    EarlierHookSaw saw;
    saw.owner = window_.Handle();
    g_earlierHook = &saw;
    win::ScopedHook earlier(::SetWindowsHookExW(WH_CBT, &EarlierHook, nullptr, ::GetCurrentThreadId()));
    ASSERT_TRUE(earlier);
    std::thread user([] {
        if (!WaitFor([] { return !MessageBoxes().empty(); }, std::chrono::seconds(5))) return;
        for (int i = 0; i < 5 && !MessageBoxes().empty(); ++i) {
            for (HWND b : MessageBoxes()) ::PostMessageW(::GetDlgItem(b, IDNO), BM_CLICK, 0, 0);
            WaitFor([] { return MessageBoxes().empty(); }, std::chrono::seconds(1));
        }
    });
    const bool end = ui::AskToEnd(window_.Handle());
    user.join();
    g_earlierHook = nullptr;
    EXPECT_FALSE(end);
    EXPECT_NE(saw.created, nullptr) << "the earlier hook never saw the box made";
    EXPECT_TRUE(saw.activated) << "the earlier hook never saw the box activated";
}

}  // namespace
}  // namespace kelvaro
