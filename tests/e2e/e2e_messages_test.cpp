// Messages from another process that the program's window acts on or once acted on: its
// timers (whose lParam could name a procedure), the clock's change, power events, a change of
// display scale (whose lParam could point to a rectangle) and an
// application message (WM_APP + 1), sent with any values: none reads through a pointer or
// changes a field. This test process attaches to the program as its debugger for
// the time the messages arrive, so it sees every access violation in it, even one that the
// program or Wine would swallow.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {


// Debugs a running process from a thread of its own and counts the access violations raised
// in it (first chance), passing every exception on to the process as if no debugger were there.
class AccessViolationWatch {
public:
    explicit AccessViolationWatch(DWORD pid) : pid_(pid), thread_([this] { Run(); }) {
        WaitUntil([this] { return state_.load() != State::Attaching; });
    }
    ~AccessViolationWatch() { Stop(); }
    AccessViolationWatch(const AccessViolationWatch&) = delete;
    AccessViolationWatch& operator=(const AccessViolationWatch&) = delete;

    bool attached() const { return state_.load() == State::Attached; }
    int violations() const { return violations_.load(); }
    // Lets the process go and ends the watch.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    enum class State { Attaching, Attached, Failed };

    void Run() {
        if (!::DebugActiveProcess(pid_)) {
            state_ = State::Failed;
            return;
        }
        ::DebugSetProcessKillOnExit(FALSE);
        state_ = State::Attached;
        while (!stop_) {
            DEBUG_EVENT event{};
            if (!::WaitForDebugEvent(&event, 20)) continue;
            DWORD answer = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
            case EXCEPTION_DEBUG_EVENT: {
                const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
                if (code == EXCEPTION_ACCESS_VIOLATION) ++violations_;
                // The break-in of the attachment is the debugger's own; the rest are the process's.
                if (code != EXCEPTION_BREAKPOINT) answer = DBG_EXCEPTION_NOT_HANDLED;
                break;
            }
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
                break;
            default:
                break;
            }
            ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
        }
        ::DebugActiveProcessStop(pid_);
    }

    const DWORD pid_;
    std::atomic<State> state_{State::Attaching};
    std::atomic<bool> stop_{false};
    std::atomic<int> violations_{0};
    std::thread thread_;
};

constexpr Control kFields[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量,
                               Control::当前};

std::vector<std::string> FieldTexts(Program& p) {
    std::vector<std::string> out;
    for (const Control c : kFields) out.push_back(p.text(c).value_or("(no answer)"));
    return out;
}

using Messages = ProgramTest;

TEST_F(Messages, ForgedMessagesWithAnyValuesFromAnotherProcessReadNoPointerAndChangeNothing) {
    Program& p = Start();
    const HWND main = p.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(p.sync());
    const std::vector<std::string> before = FieldTexts(p);
    ASSERT_EQ(before[3], "100");

    const UINT messages[] = {WM_APP + 1, WM_TIMER, WM_TIMECHANGE, WM_POWERBROADCAST, 0x02E0 /* WM_DPICHANGED */};
    const struct {
        WPARAM wp;
        LPARAM lp;
    } values[] = {
        {0, 0},
        {1, 0x10},  // the tick's timer; the resume of a suspend
        {2, 0x18},  // the fade's timer
        {0x12, 0x00401000},  // a resume; where a 32-bit exe's code usually begins
        {0xFFFFFFFF, static_cast<LPARAM>(0xFFFFFFFF)},
        {0x80000000, static_cast<LPARAM>(0x80000000)},
        {0x12345678, static_cast<LPARAM>(0x7FFE0000)},
    };

    AccessViolationWatch watch(p.pid());
    ASSERT_TRUE(watch.attached()) << "cannot debug the program: " << ::GetLastError();
    int answered = 0;
    for (const UINT msg : messages) {
        for (const auto& v : values) {
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(main, msg, v.wp, v.lp, SMTO_NORMAL, 3000, &result)) ++answered;
            // A posted WM_TIMER with an lParam is the system's to check before it calls anything.
            if (msg != WM_TIMER) ::PostMessageW(main, msg, v.wp, v.lp);
        }
    }
    const bool synced = p.sync();
    watch.Stop();

    EXPECT_EQ(answered, static_cast<int>(std::size(messages) * std::size(values))) << "the program stopped answering";
    EXPECT_TRUE(synced);
    EXPECT_EQ(watch.violations(), 0) << "access violations in the program while it handled the messages";
    ASSERT_TRUE(p.running());
    EXPECT_EQ(FieldTexts(p), before);
    EXPECT_FALSE(FileIsThere(p.settingsPath())) << "a setting was written";
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_EQ(FindMessageBox(p.pid()), nullptr);
}

}  // namespace
}  // namespace kelvaro::e2e
