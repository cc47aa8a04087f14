// One window procedure per window class: a static thunk finds the C++ object (bound at
// WM_NCCREATE from lpCreateParams) and forwards to its noexcept HandleMessage.
#pragma once

#include <windows.h>

namespace kelvaro::ui {

template <typename T>
LRESULT CALLBACK WindowProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    T* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        self = static_cast<T*>(cs->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self) self->hwnd_ = hwnd;
    } else {
        self = reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    const LRESULT result = self->HandleMessage(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

// Registers the class once per process; later calls return the same atom.
template <typename T>
ATOM RegisterWindowClass(HINSTANCE module, const wchar_t* name, HBRUSH background,
                         HCURSOR cursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */), HICON icon = nullptr,
                         UINT style = 0) {
    WNDCLASSEXW wc{};
    if (::GetClassInfoExW(module, name, &wc)) return static_cast<ATOM>(1);
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &WindowProcThunk<T>;
    wc.hInstance = module;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    return ::RegisterClassExW(&wc);
}

}  // namespace kelvaro::ui
