#include "ui/tray_rules.h"

namespace kelvaro {

std::optional<int32_t> TrayEventKind(uint32_t mouseMessage) {
    switch (mouseMessage) {
        case 0x0202: return 1;  // WM_LBUTTONUP
        case 0x0203: return 2;  // WM_LBUTTONDBLCLK
        case 0x0205: return 3;  // WM_RBUTTONUP
        case 0x007B: return 3;  // WM_CONTEXTMENU
        default: return std::nullopt;
    }
}

}  // namespace kelvaro
