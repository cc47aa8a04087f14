// Finding a visible window of a class among this desktop's top-level windows, as a second
// start finds the running instance's main window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "win/window_search.h"

namespace kelvaro::win {
namespace {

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

// The window found is a visible one of the class, of another process: not one of the process
// left out (a second start's own, still hidden, main window), not a hidden one (an instance in
// the tray is left there), not a window of another class. (The probe windows are this
// process's; a process id of none stands for another process.)
TEST(FindVisibleWindowOfClass, IsTheVisibleWindowOfTheClassOfAnotherProcess) {
    const DWORD self = ::GetCurrentProcessId();
    const DWORD someoneElse = 0;
    {
        ProbeWindow hidden(false);
        ASSERT_NE(hidden.get(), nullptr);
        EXPECT_EQ(FindVisibleWindowOfClass(ProbeWindow::kClass, someoneElse), nullptr) << "a hidden window was taken";
    }
    ProbeWindow shown(true);
    ASSERT_NE(shown.get(), nullptr);
    EXPECT_EQ(FindVisibleWindowOfClass(ProbeWindow::kClass, someoneElse), shown.get());
    EXPECT_EQ(FindVisibleWindowOfClass(ProbeWindow::kClass, self), nullptr) << "this start's own window was taken";
    EXPECT_EQ(FindVisibleWindowOfClass(L"KelvaroNoSuchClass", someoneElse), nullptr);
}

BOOL CALLBACK NoteProbeWindow(HWND w, LPARAM found) {
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    if (std::wstring(cls) == ProbeWindow::kClass) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

// A window of the class on another desktop (another user's session has desktops of its own)
// is never taken, while one on this desktop is.
TEST(FindVisibleWindowOfClass, LooksOnThisDesktopOnly) {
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
        EXPECT_EQ(FindVisibleWindowOfClass(ProbeWindow::kClass, someoneElse), nullptr)
            << "a window of another desktop was taken";
        ProbeWindow here(true);
        ASSERT_NE(here.get(), nullptr);
        EXPECT_EQ(FindVisibleWindowOfClass(ProbeWindow::kClass, someoneElse), here.get());
    }
    ::CloseDesktop(other);
}

}  // namespace
}  // namespace kelvaro::win
