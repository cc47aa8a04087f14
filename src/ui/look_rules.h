// The colours the window draws with: the form's own, or the system's while High Contrast is on.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvaro::ui {

// The system colours the window can draw with (COLORREFs, 0x00BBGGRR).
struct SystemColours {
    uint32_t buttonFace;  // COLOR_BTNFACE: the window's background
    uint32_t buttonText;  // COLOR_BTNTEXT: text on it
    uint32_t window;      // COLOR_WINDOW: an edit box's background
    uint32_t windowText;  // COLOR_WINDOWTEXT: its text
};

// What the system says about how windows should look now.
struct Look {
    bool highContrast = false;  // SPI_GETHIGHCONTRAST reports HCF_HIGHCONTRASTON
    SystemColours system{};
};

struct Palette {
    uint32_t background;      // the window's surface, under the labels and the pictures' alpha
    uint32_t labelText;
    uint32_t editText;
    uint32_t editBackground;
    // Under High Contrast the picture buttons' colour for their glyphs, drawn on `background`
    // and nothing else; none: the pictures in their own colours over `background`.
    std::optional<uint32_t> pictureInk{};
};

// Outside High Contrast: black labels on the button face, blue digits on white boxes, as the
// form has them. Under it: the system's text on its button face and its edit colours, so a
// black or white scheme stays readable (the form's black labels vanish on a black face), and
// the pictures' glyphs in the button text colour on the button face.
Palette PaletteFor(const Look& look);

}  // namespace kelvaro::ui
