#include "ui/tray_rules.h"

namespace kelvaro {

std::optional<int32_t> TrayEventKind(uint32_t mouseMessage) {
    switch (mouseMessage) {
        case 0x0202: return kTrayLeftClick;    // WM_LBUTTONUP
        case 0x0203: return kTrayDoubleClick;  // WM_LBUTTONDBLCLK
        case 0x0205: return kTrayRightClick;   // WM_RBUTTONUP
        case 0x007B: return kTrayRightClick;   // WM_CONTEXTMENU
        default: return std::nullopt;
    }
}

bool RestoresHiddenWindow(int32_t kind) {
    return kind == kTrayLeftClick || kind == kTrayDoubleClick || kind == kTrayRightClick;
}

}  // namespace kelvaro
