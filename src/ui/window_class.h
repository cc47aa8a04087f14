// One window procedure per window class: a static thunk finds the C++ object (bound at
// WM_NCCREATE from lpCreateParams) and forwards to its noexcept HandleMessage. A system
// control the program subclasses (an edit box, a button) has the same: SubclassThunk.
#pragma once

#include <windows.h>

#include <commctrl.h>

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

// The subclass procedure of a system control owned by a T (installed with SetWindowSubclass,
// subclass id `id`, the T as its reference data): forwards to T's noexcept HandleMessage, and
// takes itself off, forgetting the window, when the window goes.
template <typename T>
LRESULT CALLBACK SubclassThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) noexcept {
    auto* self = reinterpret_cast<T*>(ref);
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, &SubclassThunk<T>, id);
        if (self) self->hwnd_ = nullptr;
        return ::DefSubclassProc(hwnd, msg, wp, lp);
    }
    return self ? self->HandleMessage(msg, wp, lp) : ::DefSubclassProc(hwnd, msg, wp, lp);
}

// Registers the class with the module unless the module has it already (a window of the class
// was made before). Nothing is answered: a class that could not be registered makes the window's
// creation fail, which its caller sees.
template <typename T>
void RegisterWindowClassOnce(HINSTANCE module, const wchar_t* name, HBRUSH background,
                             HCURSOR cursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */),
                             HICON icon = nullptr) {
    WNDCLASSEXW wc{};
    if (::GetClassInfoExW(module, name, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProcThunk<T>;
    wc.hInstance = module;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    ::RegisterClassExW(&wc);
}

}  // namespace kelvaro::ui
