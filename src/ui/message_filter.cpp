#include "ui/message_filter.h"

#include "win/user32_function.h"

namespace kelvaro::ui {
namespace {

// The filter functions as user32 exports them; looked up by name, since Vista has only the
// second one (the headers declare the first for Windows 7 builds only).
using ChangeFilterForWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, void* changeFilterStruct);
using ChangeFilterForProcess = BOOL(WINAPI*)(UINT, DWORD);
constexpr DWORD kAllowForWindow = 1;   // MSGFLT_ALLOW
constexpr DWORD kAddForProcess = 1;    // MSGFLT_ADD

User32Lookup g_lookup = win::User32Function;

}  // namespace

bool LetMessageThroughFilter(HWND window, UINT message) {
    if (auto forWindow = reinterpret_cast<ChangeFilterForWindow>(
            reinterpret_cast<void*>(g_lookup("ChangeWindowMessageFilterEx"))))
        return forWindow(window, message, kAllowForWindow, nullptr) != FALSE;
    if (auto forProcess = reinterpret_cast<ChangeFilterForProcess>(
            reinterpret_cast<void*>(g_lookup("ChangeWindowMessageFilter"))))
        return forProcess(message, kAddForProcess) != FALSE;
    return false;
}

User32Lookup ReplaceUser32Lookup(User32Lookup lookup) {
    User32Lookup before = g_lookup;
    g_lookup = lookup ? lookup : User32Lookup{win::User32Function};
    return before;
}

}  // namespace kelvaro::ui
