// A 30 x 30 button drawn with two pictures: normal (also standing in for pressed and
// unavailable) and hover. It is the system's own push button, a BUTTON window with
// BS_OWNERDRAW whose window text is its caption: the system presses it (mouse, Space, BM_CLICK)
// and tells screen readers what it is (a push button of that name, its default action, its
// focused, pressed and unavailable states); the button only draws itself, when its parent
// hands it the WM_DRAWITEM the system sent for it. Besides, it shows its hover picture while
// the mouse is over it, Enter presses it while it has the focus (which it shows with a focus
// rectangle), and each click of a double click presses it.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "ui/form.h"
#include "win/scoped.h"

namespace kelvaro::ui {

class PictureButton {
public:
    PictureButton() = default;
    PictureButton(const PictureButton&) = delete;
    PictureButton& operator=(const PictureButton&) = delete;
    ~PictureButton();

    // `spec` is the form's control at 96 DPI; the button is made scaled for `dpi`, its
    // pictures blended over `background`.
    bool Create(HINSTANCE module, HWND parent, const ControlSpec& spec, COLORREF background, int dpi);
    // Moves and sizes the button for a window now at `dpi`, with the pictures for it.
    void SetDpi(int dpi);
    // The pictures' colours from now on: blended over `background`, the window's surface, or,
    // with `ink` (High Contrast), in `ink` on `background` alone.
    void SetColours(COLORREF background, std::optional<COLORREF> ink);
    void SetClickedHandler(std::function<void()> handler) { clicked_ = std::move(handler); }
    HWND Handle() const { return hwnd_; }
    // The button was pressed (its BN_CLICKED): runs the clicked handler, not while the button
    // is disabled.
    void Click() noexcept;
    // Draws the button as the system asks in `item` (its parent's WM_DRAWITEM for it).
    void Draw(const DRAWITEMSTRUCT& item) noexcept;

private:
    template <typename T>
    friend LRESULT CALLBACK SubclassThunk(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void OnMouseMove(LPARAM at) noexcept;
    void SetHover(bool hover) noexcept;
    void LoadPictures(int dpi);

    HWND hwnd_ = nullptr;
    HINSTANCE module_ = nullptr;
    ControlSpec spec_{};
    COLORREF background_ = 0;
    std::optional<COLORREF> ink_;
    int dpi_ = 96;
    win::ScopedGdiObject normal_;
    win::ScopedGdiObject hover_;
    bool hovering_ = false;  // the mouse is over the button (and not pressing it elsewhere)
    std::function<void()> clicked_;
};

}  // namespace kelvaro::ui
