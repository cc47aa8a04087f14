#include "ui/notice_balloon.h"

#include <commctrl.h>

namespace kelvaro::ui {
namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr UINT_PTR kToolId = 1;

TOOLINFOW ToolOf(HWND owner, std::wstring* text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = owner;
    tool.uId = kToolId;
    tool.lpszText = text ? text->data() : nullptr;
    return tool;
}

}  // namespace

NoticeBalloon::~NoticeBalloon() { Release(); }

bool NoticeBalloon::Make(HWND owner) {
    if (balloon_ && owner_ == owner && ::IsWindow(balloon_.get())) return true;
    Release();
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};  // the tooltip's class
    ::InitCommonControlsEx(&classes);
    const auto module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    balloon_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_BALLOON | TTS_CLOSE | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                     module, nullptr));
    if (!balloon_) return false;
    owner_ = owner;
    std::wstring none = L" ";  // the tooltip keeps a copy of a tool's text
    TOOLINFOW tool = ToolOf(owner, &none);
    if (!::SendMessageW(balloon_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        balloon_.reset();
        return false;
    }
    ::SetWindowSubclass(balloon_.get(), &NoticeBalloon::SubclassProc, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
    return true;
}

bool NoticeBalloon::Show(HWND owner, const std::wstring& title, const std::wstring& text) {
    if (!owner || !Make(owner)) return false;
    HWND b = balloon_.get();
    std::wstring shown = text;  // the tooltip keeps a copy
    TOOLINFOW tool = ToolOf(owner, &shown);
    ::SendMessageW(b, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(b, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(b, TTM_SETTITLEW, TTI_WARNING, reinterpret_cast<LPARAM>(title.c_str()));

    RECT window{};
    ::GetWindowRect(owner, &window);
    // Lines break at "\n" only once the balloon has a width to wrap in: the monitor's.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    ::SendMessageW(b, TTM_SETMAXTIPWIDTH, 0, monitor.rcWork.right - monitor.rcWork.left);
    ::SendMessageW(b, TTM_TRACKPOSITION, 0,
                   MAKELPARAM((window.left + window.right) / 2, window.bottom));
    ::SendMessageW(b, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    return true;
}

void NoticeBalloon::Hide() {
    if (!balloon_) return;
    TOOLINFOW tool = ToolOf(owner_, nullptr);
    ::SendMessageW(balloon_.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void NoticeBalloon::Release() {
    if (balloon_ && ::IsWindow(balloon_.get())) {
        ::RemoveWindowSubclass(balloon_.get(), &NoticeBalloon::SubclassProc, kSubclassId);
        balloon_.reset();
    } else {
        balloon_.release();  // gone with its owner
    }
    owner_ = nullptr;
}

// A click anywhere on the balloon closes it, as its close button does.
LRESULT CALLBACK NoticeBalloon::SubclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) noexcept {
    if (msg == WM_LBUTTONUP) reinterpret_cast<NoticeBalloon*>(self)->Hide();
    return ::DefSubclassProc(w, msg, wp, lp);
}

}  // namespace kelvaro::ui
