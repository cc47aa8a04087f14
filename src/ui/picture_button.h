// A 30 x 30 button drawn with two pictures: normal (also standing in for pressed) and hover.
// It is a push button to the keyboard and to screen readers too: a tab stop that Space or
// Enter presses while it has the focus (which it shows with a focus rectangle; a click with
// the mouse gives no focus), BM_CLICK as for the system's buttons, and a named push button
// with "press" as its default action.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/accessible_object.h"
#include "ui/form.h"
#include "win/scoped.h"

namespace kelvaro::ui {

class PictureButton {
public:
    enum class State { Normal, Hover, Pressed };

    // `spec` is the form's control at 96 DPI; the button is made scaled for `dpi`.
    bool Create(HINSTANCE module, HWND parent, const ControlSpec& spec, COLORREF background, int dpi);
    // Moves and sizes the button for a window now at `dpi`, with the pictures for it.
    void SetDpi(int dpi);
    // Blends the pictures anew over `background`, the window's surface from now on.
    void SetBackground(COLORREF background);
    void SetClickedHandler(std::function<void()> handler) { clicked_ = std::move(handler); }
    HWND Handle() const { return hwnd_; }
    // Runs the clicked handler, as a completed click does (not while the button is disabled).
    void Click() noexcept;

private:
    template <typename T> friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void OnMouseMove(WPARAM keys, LPARAM at) noexcept;
    void OnLeftButtonDown(LPARAM at) noexcept;
    void OnLeftButtonUp(LPARAM at) noexcept;
    void OnPaint() noexcept;
    LRESULT OnKey(UINT msg, WPARAM key, LPARAM lp) noexcept;
    bool Inside(LPARAM at) const noexcept;
    void Enter(State s) noexcept;

    void LoadPictures(int dpi);

    HWND hwnd_ = nullptr;
    HINSTANCE module_ = nullptr;
    ControlSpec spec_{};
    COLORREF background_ = 0;
    int dpi_ = 96;
    win::ScopedGdiObject normal_;
    win::ScopedGdiObject hover_;
    State state_ = State::Normal;
    std::function<void()> clicked_;
    bool spaceDown_ = false;  // Space went down while the button had the focus
    AccessibleFacts accessible_;
};

}  // namespace kelvaro::ui
