#include "ui/label_control.h"

#include "text/codepage.h"
#include "ui/window_class.h"
#include "win/scoped.h"

namespace kelvaro::ui {
namespace {
constexpr wchar_t kClassName[] = L"KelvaroLabel";
}

bool LabelControl::Create(HINSTANCE module, HWND parent, const ControlSpec& spec, HFONT font) {
    RegisterWindowClassOnce<LabelControl>(module, kClassName, nullptr);
    font_ = font;
    align_ = spec.align;
    background_ = ::GetSysColor(COLOR_BTNFACE);
    text_ = ToUtf16(spec.initialText ? spec.initialText : "");
    ::CreateWindowExW(WS_EX_TRANSPARENT, kClassName, text_.c_str(), WS_CHILD | WS_VISIBLE,
                      spec.left, spec.top, spec.width, spec.height, parent, nullptr, module, this);
    return hwnd_ != nullptr;
}

void LabelControl::SetFont(HFONT font) {
    font_ = font;
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void LabelControl::SetColours(COLORREF text, COLORREF background) {
    textColour_ = text;
    background_ = background;
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT LabelControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // the background is laid down with the text, in OnPaint
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return ::DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

// The parts of the label that other controls cover (whichever of them lies above it) are left
// out of the device context's clipping region.
void LabelControl::LeaveOutSiblings(HDC dc) const noexcept {
    const HWND parent = ::GetParent(hwnd_);
    for (HWND c = ::GetWindow(hwnd_, GW_HWNDFIRST); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (c == hwnd_ || !::IsWindowVisible(c) || ::GetParent(c) != parent) continue;
        RECT r{};
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

void LabelControl::OnPaint() noexcept {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    {
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        LeaveOutSiblings(dc);
        // The parent clips its children, so the label lays down the window's own background.
        win::ScopedGdiObject brush(::CreateSolidBrush(background_));
        ::FillRect(dc, &rc, brush ? static_cast<HBRUSH>(brush.get()) : ::GetSysColorBrush(COLOR_BTNFACE));
        win::ScopedSelect select(dc, font_);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColour_);
        const UINT align = align_ == TextAlign::Right ? DT_RIGHT : DT_LEFT;
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rc,
                    DT_SINGLELINE | DT_TOP | DT_NOCLIP | align);
    }
    ::EndPaint(hwnd_, &ps);
}

}  // namespace kelvaro::ui
