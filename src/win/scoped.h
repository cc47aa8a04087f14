// Small owners for what the system hands out. Nothing is released by hand at call sites.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <wrl/client.h>

#include <utility>

namespace kelvaro::win {

// Generic owner: Traits gives the handle type, its invalid value and how to close it.
template <typename Traits>
class Scoped {
public:
    using Handle = typename Traits::Handle;

    Scoped() noexcept = default;
    explicit Scoped(Handle h) noexcept : h_(h) {}
    ~Scoped() { reset(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    Scoped(Scoped&& o) noexcept : h_(o.release()) {}
    Scoped& operator=(Scoped&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }

    Handle get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::invalid(); }
    Handle release() noexcept { return std::exchange(h_, Traits::invalid()); }
    void reset(Handle h = Traits::invalid()) noexcept {
        Handle old = std::exchange(h_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    Handle h_ = Traits::invalid();
};

struct KernelHandleTraits {  // events, threads, processes, snapshots, mappings
    using Handle = HANDLE;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::CloseHandle(h); }
};
struct FileHandleTraits {  // handles whose failure value is INVALID_HANDLE_VALUE
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { ::FindClose(h); }
};
struct IconTraits {
    using Handle = HICON;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::DestroyIcon(h); }
};
struct GdiObjectTraits {  // fonts, brushes, bitmaps, regions not yet given to a window
    using Handle = HGDIOBJ;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::DeleteObject(h); }
};
struct HookTraits {
    using Handle = HHOOK;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::UnhookWindowsHookEx(h); }
};
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::RegCloseKey(h); }
};
struct WindowTraits {
    using Handle = HWND;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::DestroyWindow(h); }
};
struct MemoryDCTraits {  // from CreateCompatibleDC
    using Handle = HDC;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::DeleteDC(h); }
};
struct CoTaskMemTraits {  // memory a COM call handed out (a device's identifier)
    using Handle = void*;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::CoTaskMemFree(h); }
};
struct ViewTraits {
    using Handle = void*;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { ::UnmapViewOfFile(h); }
};

using ScopedHandle = Scoped<KernelHandleTraits>;
using ScopedFileHandle = Scoped<FileHandleTraits>;
using ScopedFind = Scoped<FindHandleTraits>;
using ScopedIcon = Scoped<IconTraits>;
using ScopedGdiObject = Scoped<GdiObjectTraits>;
using ScopedHook = Scoped<HookTraits>;
using ScopedRegKey = Scoped<RegKeyTraits>;
using ScopedWindow = Scoped<WindowTraits>;
using ScopedView = Scoped<ViewTraits>;
using ScopedCoTaskMem = Scoped<CoTaskMemTraits>;
using ScopedMemoryDC = Scoped<MemoryDCTraits>;

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// A GDI object selected into a device context for the owner's lifetime.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(::SelectObject(dc, obj)) {}
    ~ScopedSelect() { ::SelectObject(dc_, old_); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A window's device context (the screen's for a null window), from GetDC, released on scope exit.
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND w) noexcept : w_(w), dc_(::GetDC(w)) {}
    ~ScopedWindowDC() { if (dc_) ::ReleaseDC(w_, dc_); }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HWND w_;
    HDC dc_;
};

// A COM apartment this thread entered: `entered` is what CoInitializeEx or OleInitialize gave,
// `leave` the matching CoUninitialize or OleUninitialize, called only when entering succeeded
// (S_FALSE, already in the apartment, counts once more and is left once too).
class ScopedApartment {
public:
    using Leave = void(WINAPI*)();
    ScopedApartment(HRESULT entered, Leave leave) noexcept : hr_(entered), leave_(leave) {}
    ~ScopedApartment() {
        if (SUCCEEDED(hr_)) leave_();
    }
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;

private:
    HRESULT hr_;
    Leave leave_;
};

}  // namespace kelvaro::win
