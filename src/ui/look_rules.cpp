#include "ui/look_rules.h"

#include "ui/form.h"

namespace kelvaro::ui {

Palette PaletteFor(const Look& look) {
    const SystemColours& s = look.system;
    if (look.highContrast) return {s.buttonFace, s.buttonText, s.windowText, s.window, s.buttonText};
    constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
    return {s.buttonFace, kBlack, kEditTextColour, kWhite};
}

}  // namespace kelvaro::ui
