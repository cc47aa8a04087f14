// The single-instance guard's pieces in this process: the event guard (a second call is told
// and answers false) and finding the running instance's window.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/single_instance.h"
#include "text/codepage.h"
#include "app/app_context.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"

namespace kelvaro {
namespace {

void NoExit(uint32_t) {}

BOOL CALLBACK AnswerOwnMessageBox(HWND w, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(w) || std::wstring(cls) != L"#32770") return TRUE;
    ::PostMessageW(::GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
}

// Presses OK on the first message box this process shows, from another thread.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
        : thread_([this] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!stop_ && !answered_ && std::chrono::steady_clock::now() < until) {
                  bool found = false;
                  ::EnumWindows(&AnswerOwnMessageBox, reinterpret_cast<LPARAM>(&found));
                  if (found) answered_ = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~MessageBoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    bool Answered() const { return answered_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

class Guard : public ::testing::Test {
protected:
    // A name no other test process uses.
    static std::string UniqueName(const char* what) {
        return std::string("kelvaro-test-") + what + "-" + std::to_string(::GetCurrentProcessId());
    }

    ui::MainWindow window_;
    VolumeController volume_;
    ui::TrayIcon tray_;
    AppContext app_{window_, volume_, tray_, L"", L"no-such-kelvaro-process.exe", &NoExit};
};

TEST_F(Guard, TheFirstCallRunsOnAndALaterOneIsToldAndAnswersFalse) {
    const std::string name = UniqueName("guard");
    EXPECT_TRUE(EnsureSingleInstance(app_, name.c_str())) << "the first instance was told to end";

    MessageBoxAnswerer answerer;
    EXPECT_FALSE(EnsureSingleInstance(app_, name.c_str())) << "the second call found no event";
    EXPECT_TRUE(answerer.Answered()) << "the second call showed no notice";
}

// A plain top-level window of this process, of a class of its own, made by a thread of its own
// on the desktop given (null: this thread's).
class ProbeWindow {
public:
    static constexpr wchar_t kClass[] = L"KelvaroProbeInstance";

    ProbeWindow(bool visible, HDESK desktop = nullptr) {
        made_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, visible, desktop] {
            if (desktop && !::SetThreadDesktop(desktop)) {
                ::SetEvent(made_);
                return;
            }
            WNDCLASSW wc{};
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = kClass;
            ::RegisterClassW(&wc);
            hwnd_ = ::CreateWindowExW(0, kClass, L"Kelvaro probe", WS_POPUP | (visible ? WS_VISIBLE : 0), 10, 10, 200,
                                      100, nullptr, nullptr, wc.hInstance, nullptr);
            thread_id_ = ::GetCurrentThreadId();
            ::SetEvent(made_);
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
            ::DestroyWindow(hwnd_);
        });
        ::WaitForSingleObject(made_, 5000);
    }
    ~ProbeWindow() {
        if (thread_id_) ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
        ::CloseHandle(made_);
    }
    HWND get() const { return hwnd_; }

private:
    HANDLE made_ = nullptr;
    HWND hwnd_ = nullptr;
    DWORD thread_id_ = 0;
    std::thread thread_;
};

// The running instance is the visible window of the main window's class on this desktop, of
// another process: not this start's own (still hidden) one, not a hidden one (an instance in
// the tray is left there), not a window of another class. (The probe windows are this
// process's; a process id of none stands for this start's.)
TEST(FindRunningInstanceWindow, IsTheVisibleWindowOfTheClassOfAnotherProcess) {
    const DWORD self = ::GetCurrentProcessId();
    const DWORD someoneElse = 0;
    {
        ProbeWindow hidden(false);
        ASSERT_NE(hidden.get(), nullptr);
        EXPECT_EQ(FindRunningInstanceWindow(ProbeWindow::kClass, someoneElse), nullptr) << "a hidden window was taken";
    }
    ProbeWindow shown(true);
    ASSERT_NE(shown.get(), nullptr);
    EXPECT_EQ(FindRunningInstanceWindow(ProbeWindow::kClass, someoneElse), shown.get());
    EXPECT_EQ(FindRunningInstanceWindow(ProbeWindow::kClass, self), nullptr) << "this start's own window was taken";
    EXPECT_EQ(FindRunningInstanceWindow(L"KelvaroNoSuchClass", someoneElse), nullptr);
}

BOOL CALLBACK NoteProbeWindow(HWND w, LPARAM found) {
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    if (std::wstring(cls) == ProbeWindow::kClass) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

// A window of the class on another desktop (another user's session has desktops of its own)
// is never taken, while one on this desktop is.
TEST(FindRunningInstanceWindow, LooksOnThisDesktopOnly) {
    const DWORD someoneElse = 0;
    const std::wstring name = L"kelvaro-test-desktop-" + std::to_wstring(::GetCurrentProcessId());
    HDESK other = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(other, nullptr) << ::GetLastError();
    {
        ProbeWindow elsewhere(true, other);
        ASSERT_NE(elsewhere.get(), nullptr) << "no window on the other desktop";
        bool listed = false;
        ::EnumDesktopWindows(other, &NoteProbeWindow, reinterpret_cast<LPARAM>(&listed));
        ASSERT_TRUE(listed) << "the other desktop does not list the window";
        EXPECT_EQ(FindRunningInstanceWindow(ProbeWindow::kClass, someoneElse), nullptr)
            << "a window of another desktop was taken";
        ProbeWindow here(true);
        ASSERT_NE(here.get(), nullptr);
        EXPECT_EQ(FindRunningInstanceWindow(ProbeWindow::kClass, someoneElse), here.get());
    }
    ::CloseDesktop(other);
}

}  // namespace
}  // namespace kelvaro
