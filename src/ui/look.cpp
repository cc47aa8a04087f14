#include "ui/look.h"

#include <windows.h>

namespace kelvaro::ui {

Look ReadSystemLook() {
    Look look;
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    look.highContrast = ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
                        (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
    look.system = {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_WINDOW),
                   ::GetSysColor(COLOR_WINDOWTEXT)};
    return look;
}

}  // namespace kelvaro::ui
