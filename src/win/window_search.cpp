#include "win/window_search.h"

namespace kelvaro::win {

HWND FindVisibleWindowOfClass(const wchar_t* windowClass, DWORD exceptProcess) {
    // No parent: the children of this thread's desktop window, the top-level windows of this
    // desktop only.
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, windowClass, nullptr)) != nullptr) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid != exceptProcess && ::IsWindowVisible(w)) return w;
    }
    return nullptr;
}

}  // namespace kelvaro::win
