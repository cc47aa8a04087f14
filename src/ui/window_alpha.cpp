#include "ui/window_alpha.h"

#include "ui/fade_rules.h"

namespace kelvaro::ui {
namespace {

using SetLayeredAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

}  // namespace

void SetWindowAlpha(HWND window, int32_t alpha) {
    const BYTE applied = static_cast<BYTE>(AlphaToApply(alpha));
    ::SetWindowLongA(window, GWL_EXSTYLE, WS_EX_LAYERED);
    // Looked up when used: layered windows are a user32 feature of their own.
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    auto setAttributes = user32 ? reinterpret_cast<SetLayeredAttributes>(
                                      reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")))
                                : nullptr;
    if (setAttributes) setAttributes(window, 0, applied, LWA_ALPHA);
}

}  // namespace kelvaro::ui
