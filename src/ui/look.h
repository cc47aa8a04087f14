// How the system says windows should look now: High Contrast and its colours.
#pragma once

#include "ui/look_rules.h"

namespace kelvaro::ui {

// SPI_GETHIGHCONTRAST (off when the call fails) and the system colours the window draws with.
Look ReadSystemLook();

}  // namespace kelvaro::ui
