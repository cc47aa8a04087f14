#include "ui/close_confirmation.h"

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/centring_rules.h"
#include "win/scoped.h"

namespace kelvaro::ui {
namespace {

constexpr wchar_t kHookProperty[] = L"SetMessageBoxHook_hHook";
constexpr UINT kQuestionFlags = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;  // 0x2024

WindowBounds GetWindowBounds(HWND window) {
    RECT rc{};
    ::GetWindowRect(window, &rc);
    return WindowBounds{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// The centring of the question's box, for as long as the question is up (GUI thread only):
// it owns the one-shot hook, whose handle the window carries as the property kHookProperty
// until the box's creation takes it, and then the box until its first activation.
class BoxCentring {
public:
    explicit BoxCentring(HWND window) : window_(window) {
        const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
        if (thread == 0) return;
        const HINSTANCE module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
        hook_.reset(::SetWindowsHookExW(WH_CBT, &Hook, module, thread));
        if (!hook_) return;
        ::SetPropW(window, kHookProperty, hook_.get());
        t_active = this;
    }
    // A box that never became active leaves no hook and no property behind.
    ~BoxCentring() {
        if (t_active == this) t_active = nullptr;
        if (hook_ && ::GetPropW(window_, kHookProperty) == hook_.get()) ::RemovePropW(window_, kHookProperty);
    }
    BoxCentring(const BoxCentring&) = delete;
    BoxCentring& operator=(const BoxCentring&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) noexcept {
        if (code >= 0 && t_active) t_active->On(code, wp, lp);
        // The hooks installed before this one see every event too, and decide with the system
        // whether the box is made and activated.
        const LRESULT next = ::CallNextHookEx(nullptr, code, wp, lp);
        if (t_active && t_active->done_) t_active->hook_.reset();  // not while it is in the chain
        return next;
    }

    void On(int code, WPARAM wp, LPARAM lp) noexcept {
        if (code == HCBT_ACTIVATE && box_ && reinterpret_cast<HWND>(wp) == box_) {
            // A box that laid itself out anew after its creation is put back over the window.
            const WindowBounds box = GetWindowBounds(box_);
            const Point at = CentreOver(over_, box.width, box.height);
            if (at.x != box.left || at.y != box.top)
                ::SetWindowPos(box_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            box_ = nullptr;
            done_ = true;  // its work is done
            return;
        }
        if (code != HCBT_CREATEWND || lp == 0 || box_) return;
        // A wide hook sees the wide box's own creation record, so the new place takes effect.
        CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
        // Only a window the window owns is the box; a window made with no owner is none of it.
        if (!cs || cs->hwndParent != window_) return;
        if (::GetPropW(window_, kHookProperty) != hook_.get()) return;
        ::RemovePropW(window_, kHookProperty);
        over_ = GetWindowBounds(window_);
        const Point at = CentreOver(over_, cs->cx, cs->cy);
        cs->x = at.x;
        cs->y = at.y;
        // The hook has done its work on the creation; it stays only to see the box's first
        // activation, in case the box sized and placed itself anew in between.
        box_ = reinterpret_cast<HWND>(wp);
    }

    static thread_local BoxCentring* t_active;
    HWND window_;
    win::ScopedHook hook_;
    HWND box_ = nullptr;
    bool done_ = false;
    WindowBounds over_{};
};
thread_local BoxCentring* BoxCentring::t_active = nullptr;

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
    const BoxCentring centring(window);
    // Wide, from GBK: the question reads right whatever the system's ANSI code page is.
    const int answer = ::MessageBoxW(window, ToUtf16(texts::kCloseQuestion).c_str(),
                                     ToUtf16(texts::kCloseTitle).c_str(), kQuestionFlags);
    return answer == IDYES;
}

}  // namespace kelvaro::ui
