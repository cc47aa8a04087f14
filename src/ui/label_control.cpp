#include "ui/label_control.h"

#include "text/codepage.h"
#include "ui/window_class.h"
#include "win/scoped.h"

namespace kelvaro::ui {
namespace {
constexpr wchar_t kClassName[] = L"KelvaroLabel";
}

bool LabelControl::Create(HINSTANCE module, HWND parent, const ControlSpec& spec, HFONT font) {
    RegisterWindowClass<LabelControl>(module, kClassName, nullptr);
    font_ = font;
    align_ = spec.align;
    text_ = ToUtf16(spec.initialText ? spec.initialText : "");
    ::CreateWindowExW(WS_EX_TRANSPARENT, kClassName, text_.c_str(), WS_CHILD | WS_VISIBLE,
                      spec.left, spec.top, spec.width, spec.height, parent, nullptr, module, this);
    return hwnd_ != nullptr;
}

void LabelControl::SetFont(HFONT font) {
    font_ = font;
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT LabelControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_ERASEBKGND: {
        // The parent clips its children, so the label lays down the window's own background.
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        ::FillRect(reinterpret_cast<HDC>(wp), &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return ::DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

void LabelControl::OnPaint() noexcept {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    {
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        win::ScopedSelect select(dc, font_);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        const UINT align = align_ == TextAlign::Right ? DT_RIGHT : DT_LEFT;
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rc,
                    DT_SINGLELINE | DT_TOP | DT_NOCLIP | align);
    }
    ::EndPaint(hwnd_, &ps);
}

}  // namespace kelvaro::ui
