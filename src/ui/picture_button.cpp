#include "ui/picture_button.h"

#include <windowsx.h>

#include <oleacc.h>

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/png_picture.h"
#include "ui/window_class.h"

namespace kelvaro::ui {
namespace {
constexpr wchar_t kClassName[] = L"KelvaroPictureButton";
}

bool PictureButton::Create(HINSTANCE module, HWND parent, const ControlSpec& spec, COLORREF background,
                           int dpi) {
    RegisterWindowClass<PictureButton>(module, kClassName, nullptr);
    module_ = module;
    spec_ = spec;
    background_ = background;
    accessible_ = {ToUtf16(spec.name ? spec.name : ""), ROLE_SYSTEM_PUSHBUTTON, ToUtf16(texts::kPressAction)};
    LoadPictures(dpi);
    const ControlSpec at = ScaledSpec(spec, dpi);
    ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, at.left, at.top, at.width, at.height,
                      parent, nullptr, module, this);
    return hwnd_ != nullptr;
}

void PictureButton::LoadPictures(int dpi) {
    dpi_ = dpi;
    normal_ = LoadPngPictureForDpi(module_, spec_.pictures.normal, spec_.width, dpi, background_);
    hover_ = LoadPngPictureForDpi(module_, spec_.pictures.hover, spec_.width, dpi, background_);
}

void PictureButton::SetDpi(int dpi) {
    LoadPictures(dpi);  // the old pictures are deleted here; the button is not painting now
    const ControlSpec at = ScaledSpec(spec_, dpi);
    ::SetWindowPos(hwnd_, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureButton::SetBackground(COLORREF background) {
    if (background == background_) return;
    background_ = background;
    LoadPictures(dpi_);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT PictureButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_MOUSEMOVE: OnMouseMove(wp, lp); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLeftButtonDown(lp); return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(lp); return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != hwnd_) Enter(State::Normal);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: OnPaint(); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: return OnKey(msg, wp, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        spaceDown_ = false;
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // A push button; the focused one is the one Enter presses (the dialog manager then
        // sends its parent BN_CLICKED from it).
        return DLGC_BUTTON | (::GetFocus() == hwnd_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK: Click(); return 0;
    case WM_GETOBJECT:
        if (const auto answer = AnswerGetObject(hwnd_, wp, lp, accessible_)) return *answer;
        return ::DefWindowProcW(hwnd_, msg, wp, lp);
    default: return ::DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

bool PictureButton::Inside(LPARAM at) const noexcept {
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    const POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    return ::PtInRect(&rc, p) != FALSE;
}

void PictureButton::Enter(State s) noexcept {
    if (state_ == s) return;
    state_ = s;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    ::UpdateWindow(hwnd_);
}

void PictureButton::OnMouseMove(WPARAM keys, LPARAM at) noexcept {
    const bool held = (keys & MK_LBUTTON) != 0;
    if (::GetCapture() != hwnd_) {
        ::SetCapture(hwnd_);
        Enter(held ? State::Pressed : State::Hover);
        return;
    }
    if (Inside(at)) {
        Enter(held ? State::Pressed : State::Hover);
    } else {
        Enter(State::Normal);
        if (!held) ::ReleaseCapture();
    }
}

void PictureButton::OnLeftButtonDown(LPARAM at) noexcept {
    if (!Inside(at) || !::IsWindowEnabled(hwnd_)) return;
    Enter(State::Pressed);
    ::SetCapture(hwnd_);
}

void PictureButton::OnLeftButtonUp(LPARAM at) noexcept {
    if (::GetCapture() == hwnd_) ::ReleaseCapture();
    if (Inside(at)) Click();
}

void PictureButton::Click() noexcept {
    if (!::IsWindowEnabled(hwnd_)) return;
    Enter(State::Normal);
    if (clicked_) clicked_();
}

// Space presses the focused button as it does the system's: down shows it pressed, up clicks.
LRESULT PictureButton::OnKey(UINT msg, WPARAM key, LPARAM lp) noexcept {
    if (key != VK_SPACE) return ::DefWindowProcW(hwnd_, msg, key, lp);
    if (msg == WM_KEYDOWN) {
        spaceDown_ = true;
        Enter(State::Pressed);
    } else if (spaceDown_) {
        spaceDown_ = false;
        Click();
    }
    return 0;
}

void PictureButton::OnPaint() noexcept {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    HGDIOBJ picture = (state_ == State::Hover && hover_) ? hover_.get() : normal_.get();
    if (picture) {
        win::ScopedMemoryDC mem(::CreateCompatibleDC(dc));
        win::ScopedSelect select(mem.get(), picture);
        ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
    } else {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    if (::GetFocus() == hwnd_) {
        RECT focus = rc;
        ::InflateRect(&focus, -1, -1);
        ::DrawFocusRect(dc, &focus);
    }
    ::EndPaint(hwnd_, &ps);
}

}  // namespace kelvaro::ui
