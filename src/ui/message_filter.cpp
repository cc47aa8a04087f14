#include "ui/message_filter.h"

namespace kelvaro::ui {
namespace {

// The filter functions as user32 exports them; looked up by name, since Vista has only the
// second one (the headers declare the first for Windows 7 builds only).
using ChangeFilterForWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, void* changeFilterStruct);
using ChangeFilterForProcess = BOOL(WINAPI*)(UINT, DWORD);
constexpr DWORD kAllowForWindow = 1;   // MSGFLT_ALLOW
constexpr DWORD kAddForProcess = 1;    // MSGFLT_ADD

}  // namespace

bool LetMessageThroughFilter(HWND window, UINT message, User32Lookup lookup) {
    if (auto forWindow = reinterpret_cast<ChangeFilterForWindow>(
            reinterpret_cast<void*>(lookup("ChangeWindowMessageFilterEx"))))
        return forWindow(window, message, kAllowForWindow, nullptr) != FALSE;
    if (auto forProcess = reinterpret_cast<ChangeFilterForProcess>(
            reinterpret_cast<void*>(lookup("ChangeWindowMessageFilter"))))
        return forProcess(message, kAddForProcess) != FALSE;
    return false;
}

}  // namespace kelvaro::ui
