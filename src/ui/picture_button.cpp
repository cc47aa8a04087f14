#include "ui/picture_button.h"

#include <commctrl.h>
#include <windowsx.h>

#include "text/codepage.h"
#include "ui/png_picture.h"
#include "ui/window_class.h"

namespace kelvaro::ui {
namespace {
constexpr UINT_PTR kSubclassId = 1;
}

PictureButton::~PictureButton() {
    if (hwnd_) ::RemoveWindowSubclass(hwnd_, &SubclassThunk<PictureButton>, kSubclassId);
}

bool PictureButton::Create(HINSTANCE module, HWND parent, const ControlSpec& spec, COLORREF background,
                           int dpi) {
    module_ = module;
    spec_ = spec;
    background_ = background;
    LoadPictures(dpi);
    const ControlSpec at = ScaledSpec(spec, dpi);
    // The caption is the button's name to screen readers; an owner-drawn button never shows it.
    hwnd_ = ::CreateWindowExW(0, L"Button", ToUtf16(spec.name ? spec.name : "").c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, at.left, at.top, at.width,
                              at.height, parent, nullptr, module, nullptr);
    if (!hwnd_) return false;
    ::SetWindowSubclass(hwnd_, &SubclassThunk<PictureButton>, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    return true;
}

void PictureButton::LoadPictures(int dpi) {
    dpi_ = dpi;
    normal_ = LoadPngPictureForDpi(module_, spec_.pictures.normal, spec_.width, dpi, background_, ink_);
    hover_ = LoadPngPictureForDpi(module_, spec_.pictures.hover, spec_.width, dpi, background_, ink_);
}

void PictureButton::SetDpi(int dpi) {
    LoadPictures(dpi);  // the old pictures are deleted here; the button is not painting now
    const ControlSpec at = ScaledSpec(spec_, dpi);
    ::SetWindowPos(hwnd_, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureButton::SetColours(COLORREF background, std::optional<COLORREF> ink) {
    if (background == background_ && ink == ink_) return;
    background_ = background;
    ink_ = ink;
    LoadPictures(dpi_);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureButton::Click() noexcept {
    if (!::IsWindowEnabled(hwnd_)) return;
    // Shown in its normal picture until the mouse moves over it again (the click may hide the
    // window under the mouse, or bring a box up over it).
    SetHover(false);
    if (clicked_) clicked_();
}

void PictureButton::Draw(const DRAWITEMSTRUCT& item) noexcept {
    const HDC dc = item.hDC;
    const RECT& rc = item.rcItem;
    // Pressed (selected) shows the normal picture, as an unavailable button does.
    const bool hover = hovering_ && !(item.itemState & ODS_SELECTED) && hover_;
    const HGDIOBJ picture = hover ? hover_.get() : normal_.get();
    if (picture) {
        win::ScopedMemoryDC mem(::CreateCompatibleDC(dc));
        win::ScopedSelect select(mem.get(), picture);
        ::BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem.get(), 0, 0, SRCCOPY);
    } else {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    // The focus rectangle as the system's buttons show it: not while the window hides focus
    // cues (no keyboard used in it yet, where the user's settings say so).
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = rc;
        ::InflateRect(&focus, -1, -1);
        ::DrawFocusRect(dc, &focus);
    }
}

void PictureButton::SetHover(bool hover) noexcept {
    if (hovering_ == hover) return;
    hovering_ = hover;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    ::UpdateWindow(hwnd_);
}

// Over the button: the hover picture until the mouse leaves it. While the button holds the
// mouse (pressed with it), a pointer outside shows the normal picture.
void PictureButton::OnMouseMove(LPARAM at) noexcept {
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    const POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    const bool inside = ::PtInRect(&rc, p) != FALSE;
    if (inside && !hovering_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        ::TrackMouseEvent(&track);
    }
    SetHover(inside);
}

LRESULT PictureButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_MOUSEMOVE:
        OnMouseMove(lp);
        break;
    case WM_MOUSELEAVE:
        SetHover(false);
        break;
    case WM_LBUTTONDBLCLK:
        // The system's owner-drawn button would only notify a double click: here the second
        // click presses it again, as the first did.
        return ::DefSubclassProc(hwnd_, WM_LBUTTONDOWN, wp, lp);
    case WM_ERASEBKGND:
        return 1;  // every pixel is drawn by Draw
    case WM_GETDLGCODE:
        // A push button; the focused one is the one Enter presses (the dialog manager then
        // sends its parent BN_CLICKED from it).
        return DLGC_BUTTON | (::GetFocus() == hwnd_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    default:
        break;
    }
    return ::DefSubclassProc(hwnd_, msg, wp, lp);
}

}  // namespace kelvaro::ui
