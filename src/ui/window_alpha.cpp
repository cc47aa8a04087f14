#include "ui/window_alpha.h"

#include "ui/fade_rules.h"
#include "win/user32_function.h"

namespace kelvaro::ui {
namespace {

using SetLayeredAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

}  // namespace

void SetWindowAlpha(HWND window, int32_t alpha) {
    const BYTE applied = static_cast<BYTE>(AlphaToApply(alpha));
    // Layered once, the window's other extended styles kept.
    const LONG exStyle = ::GetWindowLongW(window, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // Looked up once: layered windows are a user32 feature of their own.
    static const auto setAttributes = win::User32Function<SetLayeredAttributes>("SetLayeredWindowAttributes");
    if (setAttributes) setAttributes(window, 0, applied, LWA_ALPHA);
}

}  // namespace kelvaro::ui
