// The single-instance guard's pieces in this process: the event guard (a second call is told
// and answers false), finding a process by its exe name and a window of it.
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

std::string OwnExeName() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return FromUtf16(p.substr(p.find_last_of(L'\\') + 1));
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(FindProcessByExeName, MatchesTheWholeNameIgnoringCase) {
    const std::string own = OwnExeName();
    ASSERT_NE(own, Upper(own));
    const DWORD self = ::GetCurrentProcessId();
    EXPECT_EQ(FindProcessByExeName(own), self);
    EXPECT_EQ(FindProcessByExeName(Upper(own)), self);
    EXPECT_EQ(FindProcessByExeName(own.substr(1)), 0u) << "a part of the name is no match";
    EXPECT_EQ(FindProcessByExeName("no-such-kelvaro-process.exe"), 0u);
    EXPECT_EQ(FindMainWindowOfExe("no-such-kelvaro-process.exe"), reinterpret_cast<HWND>(-1));
}

// A plain top-level window of this process.
class ProbeWindow {
public:
    explicit ProbeWindow(bool visible) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvaroProbeWindow";
        ::RegisterClassW(&wc);
        hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"Kelvaro probe", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                                  10, 10, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~ProbeWindow() { ::DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

TEST(FindProcessWindow, FindsAVisibleTopLevelWindowOfTheProcessOnly) {
    const DWORD self = ::GetCurrentProcessId();
    {
        ProbeWindow hidden(false);
        ASSERT_NE(hidden.get(), nullptr);
        EXPECT_EQ(FindProcessWindow(self), nullptr) << "a hidden window was taken";
    }
    ProbeWindow shown(true);
    ASSERT_NE(shown.get(), nullptr);
    EXPECT_EQ(FindProcessWindow(self), shown.get());
    EXPECT_EQ(FindMainWindowOfExe(OwnExeName()), shown.get());
    EXPECT_EQ(FindProcessWindow(self + 4), nullptr);
}

}  // namespace
}  // namespace kelvaro
