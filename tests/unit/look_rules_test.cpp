// The window's colours: the form's own outside High Contrast, the system's under it.
#include <gtest/gtest.h>

#include "ui/form.h"
#include "ui/look_rules.h"

namespace kelvaro::ui {
namespace {

struct Case {
    const char* name;
    Look look;
    Palette want;
};

constexpr SystemColours kClassic{0xF0F0F0, 0x000000, 0xFFFFFF, 0x000000};
constexpr SystemColours kBlack{0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
constexpr SystemColours kWhite{0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
// High Contrast #1: yellow window text, green button text on black.
constexpr SystemColours kOne{0x000000, 0x00FF00, 0x000000, 0x00FFFF};

TEST(LookRules, TheFormsColoursOutsideHighContrastAndTheSystemsUnderIt) {
    const Case cases[] = {
        {"classic", {false, kClassic}, {0xF0F0F0, 0x000000, kEditTextColour, 0xFFFFFF}},
        // Off, a black face keeps the form's black labels: only High Contrast changes them.
        {"dark face, off", {false, kBlack}, {0x000000, 0x000000, kEditTextColour, 0xFFFFFF}},
        {"High Contrast Black", {true, kBlack}, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"High Contrast White", {true, kWhite}, {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000}},
        // The pictures take the button text's green, not the window text's yellow.
        {"High Contrast #1", {true, kOne}, {0x000000, 0x00FF00, 0x00FFFF, 0x000000, 0x00FF00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Palette p = PaletteFor(c.look);
        EXPECT_EQ(p.background, c.want.background);
        EXPECT_EQ(p.labelText, c.want.labelText);
        EXPECT_EQ(p.editText, c.want.editText);
        EXPECT_EQ(p.editBackground, c.want.editBackground);
        EXPECT_EQ(p.pictureInk, c.want.pictureInk) << "the pictures' glyphs";
    }
}

}  // namespace
}  // namespace kelvaro::ui
