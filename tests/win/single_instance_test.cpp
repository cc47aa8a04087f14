// The single-instance guard in this process: a second call is told and answers false.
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


}  // namespace
}  // namespace kelvaro
