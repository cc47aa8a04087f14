#include "ui/dpi.h"

#include "ui/dpi_rules.h"
#include "win/scoped.h"
#include "win/user32_function.h"

namespace kelvaro::ui {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using GetDpiForSystemFn = UINT(WINAPI*)();

int ScreenDpi() {
    const win::ScopedWindowDC screen(nullptr);
    if (!screen.get()) return kBaseDpi;
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int WindowDpi(HWND window) {
    static const auto forWindow = win::User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (forWindow && window) {
        const UINT dpi = forWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

int SystemDpi() {
    static const auto forSystem = win::User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (forSystem) {
        const UINT dpi = forSystem();
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

int SystemMetricForDpi(int index, int dpi) {
    static const auto forDpi = win::User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi) {
        const int value = forDpi(index, static_cast<UINT>(dpi));
        if (value > 0) return value;
    }
    const int systemValue = ::GetSystemMetrics(index);
    const int systemDpi = ScreenDpi();
    return systemDpi == dpi ? systemValue : ::MulDiv(systemValue, dpi, systemDpi);
}

int SmallIconSize(int dpi) { return SystemMetricForDpi(SM_CXSMICON, dpi); }

}  // namespace kelvaro::ui
