#include "ui/close_confirmation.h"

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/window_rules.h"

namespace kelvaro::ui {
namespace {

constexpr char kHookProperty[] = "SetMessageBoxHook_hHook";
constexpr UINT kQuestionFlags = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;  // 0x2024

// The box being centred, from its creation until it is first activated (GUI thread only).
struct PendingBox {
    HWND box = nullptr;
    WindowBounds over{};
    HHOOK hook = nullptr;
};
PendingBox g_pending;

void EndPendingBox() {
    if (g_pending.hook) ::UnhookWindowsHookEx(g_pending.hook);
    g_pending = PendingBox{};
}

LRESULT CALLBACK MessageBoxCentringHook(int code, WPARAM wp, LPARAM lp) noexcept {
    if (code == HCBT_ACTIVATE && g_pending.box && reinterpret_cast<HWND>(wp) == g_pending.box) {
        // A box that laid itself out anew after its creation is put back over the window.
        const WindowBounds box = GetWindowBounds(g_pending.box);
        const Point at = CentreOver(g_pending.over, box.width, box.height);
        if (at.x != box.left || at.y != box.top)
            ::SetWindowPos(g_pending.box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EndPendingBox();
        return 0;
    }
    if (code != HCBT_CREATEWND || lp == 0) return 0;
    // A wide hook sees the wide box's own creation record, so the new place takes effect.
    CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
    if (!cs) return 0;
    HWND over = cs->hwndParent;  // a box made with no owner is none of the program's
    if (!over) return 0;
    HHOOK hook = static_cast<HHOOK>(::GetPropA(over, kHookProperty));
    if (!hook) return 0;  // not the window waited for: stay installed for the next one
    ::RemovePropA(over, kHookProperty);
    const WindowBounds bounds = GetWindowBounds(over);
    const Point at = CentreOver(bounds, cs->cx, cs->cy);
    cs->x = at.x;
    cs->y = at.y;
    // The hook has done its work on the creation; it stays only to see the box's first
    // activation, in case the box sized and placed itself anew in between.
    g_pending = PendingBox{reinterpret_cast<HWND>(wp), bounds, hook};
    return 0;
}

// Finds a shown window of this thread owned by the window in the search.
struct OwnedPopupSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedPopup(HWND w, LPARAM lp) noexcept {
    auto* search = reinterpret_cast<OwnedPopupSearch*>(lp);
    if (::GetWindow(w, GW_OWNER) != search->owner || !::IsWindowVisible(w)) return TRUE;
    search->found = w;
    return FALSE;
}

}  // namespace

void BringQuestionToFront(HWND window) {
    OwnedPopupSearch search{window, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOwnedPopup, reinterpret_cast<LPARAM>(&search));
    if (search.found) ::SetForegroundWindow(search.found);
}

bool AskToEnd(HWND window) {
    SetMessageBoxHook(window);
    // Wide, from GBK: the question reads right whatever the system's ANSI code page is.
    const int answer = ::MessageBoxW(window, ToUtf16(texts::kCloseQuestion).c_str(),
                                     ToUtf16(texts::kCloseTitle).c_str(), kQuestionFlags);
    EndPendingBox();  // a box that never became active leaves no hook behind
    return answer == IDYES;
}

bool SetMessageBoxHook(HWND window) {
    RemoveMessageBoxHook(window);
    EndPendingBox();
    const DWORD threadId = ::GetWindowThreadProcessId(window, nullptr);
    if (threadId == 0) return false;
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(::GetWindowLongA(window, GWL_HINSTANCE));
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &MessageBoxCentringHook, module, threadId);
    if (!hook) return false;
    ::SetPropA(window, kHookProperty, hook);
    return true;
}

bool RemoveMessageBoxHook(HWND window) {
    HHOOK hook = static_cast<HHOOK>(::GetPropA(window, kHookProperty));
    if (!hook) return false;
    if (!::UnhookWindowsHookEx(hook)) return false;
    ::RemovePropA(window, kHookProperty);
    return true;
}

WindowBounds GetWindowBounds(HWND window) {
    RECT rc{};
    ::GetWindowRect(window, &rc);
    return WindowBounds{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

}  // namespace kelvaro::ui
