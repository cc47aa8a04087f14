// A caption label: one line of text drawn over the window's background, nothing else.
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

private:
    template <typename T> friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void OnPaint() noexcept;

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    TextAlign align_ = TextAlign::Left;
    std::wstring text_;
};

}  // namespace kelvaro::ui
