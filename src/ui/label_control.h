// A caption label: one line of text drawn over the window's background, nothing else. It never
// paints over another control: the places of its siblings are left out of all it draws, so a
// label that reaches into the box beside it leaves the box's border as the box drew it.
#pragma once

#include <windows.h>

#include <string>

#include "ui/form.h"

namespace kelvaro::ui {

class LabelControl {
public:
    bool Create(HINSTANCE module, HWND parent, const ControlSpec& spec, HFONT font);
    HWND Handle() const { return hwnd_; }
    // The font to draw with from now on (the caller owns it and keeps it while it is used).
    void SetFont(HFONT font);
    // The colours of the text and of the window's surface under it, from now on.
    void SetColours(COLORREF text, COLORREF background);

private:
    template <typename T> friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void OnPaint() noexcept;
    void LeaveOutSiblings(HDC dc) const noexcept;

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    TextAlign align_ = TextAlign::Left;
    COLORREF textColour_ = RGB(0, 0, 0);
    COLORREF background_ = 0;
    std::wstring text_;
};

}  // namespace kelvaro::ui
