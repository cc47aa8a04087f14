// The picture buttons as the screen shows them: under High Contrast each button's glyph in its
// button text colour on its face, its hover picture under the mouse and a focus rectangle
// while it has the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "look_fixture.h"
#include "ui/form.h"
#include "ui/png_picture.h"
#include "ui/resource_ids.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::Brightness;
using wintest::Pixels;
using wintest::PumpUntil;
using wintest::ReadScreen;
using wintest::ScreenRect;

using PictureButtonLook = wintest::WindowLook;

const struct PictureButtonCase {
    Control button;
    const char* name;
    int normal, hover;  // the pictures' resources
    POINT mark, disc;   // a pixel of the mark on the white disc, and one of the disc itself
} kPictureButtons[] = {
    {Control::关闭, "close", IDP_CLOSE_NORMAL, IDP_CLOSE_HOVER, {15, 15}, {15, 7}},
    {Control::最小化, "minimize", IDP_MINIMIZE_NORMAL, IDP_MINIMIZE_HOVER, {15, 18}, {15, 10}},
    {Control::homepage_button, "help", IDP_HOMEPAGE_NORMAL, IDP_HOMEPAGE_HOVER, {15, 21}, {8, 15}},
};

// Under High Contrast each button is drawn in the scheme's button text colour on its button
// face and nothing else: the mark and the rim in the one, the disc and the corners in the other.
TEST_F(PictureButtonLook, HighContrastDrawsThePictureButtonsInTheButtonTextColourOnTheFace) {
    const struct Scheme {
        const char* name;
        COLORREF face, text;
    } schemes[] = {{"High Contrast #1", RGB(0, 0, 0), RGB(0, 255, 0)},
                   {"High Contrast White", RGB(255, 255, 255), RGB(0, 0, 0)}};
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        ui::Look look;
        look.highContrast = true;
        look.system = {scheme.face, scheme.text, scheme.face, scheme.text};
        Apply(look);
        for (const PictureButtonCase& b : kPictureButtons) {
            SCOPED_TRACE(b.name);
            const RECT r = ScreenRect(Child(b.button));
            const Pixels px = ReadScreen(r);
            ASSERT_EQ(px.p.size(), 900u);
            // Every pixel lies between the two colours: a channel both have alike is that.
            int off = 0;
            for (const COLORREF c : px.p) {
                const int channels[3][3] = {{GetRValue(c), GetRValue(scheme.face), GetRValue(scheme.text)},
                                            {GetGValue(c), GetGValue(scheme.face), GetGValue(scheme.text)},
                                            {GetBValue(c), GetBValue(scheme.face), GetBValue(scheme.text)}};
                for (const auto& ch : channels)
                    off += ch[1] == ch[2] ? ch[0] != ch[1] : ch[0] < std::min(ch[1], ch[2]) || ch[0] > std::max(ch[1], ch[2]);
            }
            EXPECT_EQ(off, 0) << "channels of the button outside the scheme's two colours";
            EXPECT_EQ(px(r.left + b.mark.x, r.top + b.mark.y), scheme.text) << "the mark is not in the text colour";
            EXPECT_EQ(px(r.left + b.disc.x, r.top + b.disc.y), scheme.face) << "the disc is not the face";
            EXPECT_EQ(px(r.left, r.top), scheme.face) << "the corner outside the rounded square";
            EXPECT_EQ(px(r.left + 2, r.top + 15), scheme.text) << "the rim";
        }
    }
}

// A picture as the button shows it, over the window's face at 100 %.
std::vector<COLORREF> PictureAsShown(int resource) {
    const win::ScopedGdiObject bitmap =
        ui::LoadPngPictureForDpi(wintest::Module(), resource, 30, 96, ::GetSysColor(COLOR_BTNFACE));
    DIBSECTION dib{};
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return {};
    std::vector<COLORREF> out;
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    for (int i = 0; i < 30 * 30; ++i) out.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
    return out;
}

// The mouse over a button shows its hover picture, and off it the normal one again; the focus
// shows a dotted rectangle one pixel inside its edge over the normal picture, and nothing else.
TEST_F(PictureButtonLook, APictureButtonShowsItsHoverPictureUnderTheMouseAndAFocusRectangleWithTheFocus) {
    const POINT away{ScreenRect(hwnd()).left + 3, ScreenRect(hwnd()).top + 3};  // the window's own surface
    for (const PictureButtonCase& b : kPictureButtons) {
        SCOPED_TRACE(b.name);
        const HWND button = Child(b.button);
        const RECT r = ScreenRect(button);
        const std::vector<COLORREF> normal = PictureAsShown(b.normal), hover = PictureAsShown(b.hover);
        ASSERT_EQ(normal.size(), 900u);
        ASSERT_NE(normal, hover);
        auto shows = [&](const std::vector<COLORREF>& want) {
            return PumpUntil([&] { return ReadScreen(r).p == want; }, 3000);
        };
        EXPECT_TRUE(shows(normal)) << "not the normal picture at first";

        ASSERT_TRUE(::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_TRUE(shows(hover)) << "the mouse over the button shows no hover picture";
        ASSERT_TRUE(::SetCursorPos(away.x, away.y));
        EXPECT_TRUE(shows(normal)) << "the mouse gone, the hover picture stays";

        ::SetFocus(button);
        ASSERT_EQ(::GetFocus(), button);
        PumpUntil([&] { return ReadScreen(r).p != normal; }, 3000);
        const Pixels focused = ReadScreen(r);
        int onRing = 0, elsewhere = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool ring = (x == 1 || x == 28 || y == 1 || y == 28) && x >= 1 && x <= 28 && y >= 1 && y <= 28;
                const bool differs = focused(r.left + x, r.top + y) != normal[static_cast<size_t>(y * 30 + x)];
                (ring ? onRing : elsewhere) += differs;
            }
        EXPECT_GT(onRing, 40) << "no focus rectangle";
        EXPECT_EQ(elsewhere, 0) << "pixels off the focus rectangle changed with the focus";
        ::SetFocus(Child(Control::编辑框_时));
        EXPECT_TRUE(shows(normal)) << "the focus gone, its rectangle stays";
    }
}

}  // namespace
}  // namespace kelvaro
