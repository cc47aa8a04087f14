// How the main window looks on the screen: the widest number a box takes is shown whole, at
// 100 %, 150 % and 200 %, and under High Contrast every label and box is drawn in the system's
// colours (Wine cannot switch High Contrast on, so the tests give the window a High Contrast
// look of their own), outside it in the form's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "look_fixture.h"
#include "ui/form.h"
#include "ui/look.h"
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

using MainWindowLook = wintest::WindowLook;

// The widest texts the boxes take ("100" in 目标 and 当前, "00" in the time boxes) lie inside
// the box's formatting rectangle, so none is scrolled or cut, at 100, 150 and 200 %.
TEST_F(MainWindowLook, TheWidestNumberOfEachBoxFitsItsTextArea) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        if (dpi != 96) ChangeDpi(dpi);
        for (const Control e : wintest::kEdits) {
            SCOPED_TRACE("box #" + std::to_string(static_cast<int>(e) + 1));
            const HWND edit = Child(e);
            const int limit = wintest::FormSpec(e).byteLimit;
            std::vector<std::wstring> widest{std::wstring(static_cast<size_t>(limit), L'0')};
            if (limit == 3) widest.push_back(L"100");
            RECT area{};
            ::SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
            SIZE extent{};
            {
                win::ScopedWindowDC dc(edit);
                win::ScopedSelect select(dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(edit, WM_GETFONT, 0, 0)));
                for (const std::wstring& t : widest) {
                    ::GetTextExtentPoint32W(dc.get(), t.c_str(), static_cast<int>(t.size()), &extent);
                    EXPECT_LE(extent.cx, area.right - area.left)
                        << "\"" << std::string(t.begin(), t.end()) << "\" is " << extent.cx
                        << " pixels wide in a text area of " << (area.right - area.left);
                }
            }
        }
        // And on the screen: 目标's "100" is drawn with room to spare on both sides.
        const HWND target = Child(Control::目标音量);
        ASSERT_EQ(window().Text(Control::目标音量), "100");
        RECT area{};
        ::SendMessageW(target, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        ::MapWindowPoints(target, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        const Pixels px = ReadScreen(area);
        int leftmost = area.right, rightmost = area.left - 1;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Brightness(px(x, y)) < 200) leftmost = std::min(leftmost, x), rightmost = std::max(rightmost, x);
        ASSERT_GE(rightmost, leftmost) << "no text drawn in the box";
        EXPECT_GT(leftmost, area.left) << "the text touches the left edge of the text area";
        EXPECT_LT(rightmost, area.right - 1) << "the text touches the right edge of the text area";
    }
}

// A High Contrast Black scheme: white text on black, as the system would report it.
ui::Look HighContrastBlack() {
    ui::Look look;
    look.highContrast = true;
    look.system = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
    return look;
}

// How many pixels of a screen rectangle are bright (> 160) and how many dark (< 96).
struct Tally {
    int bright = 0, dark = 0;
};
Tally Count(const RECT& r) {
    Tally t;
    for (const COLORREF c : ReadScreen(r).p) {
        const int b = Brightness(c);
        t.bright += b > 160;
        t.dark += b < 96;
    }
    return t;
}

TEST_F(MainWindowLook, HighContrastDrawsLabelsAndBoxesInTheSystemsColoursAndOffDrawsAsBefore) {
    window().SetText(Control::当前, "100");
    Settle();
    const RECT whole = ScreenRect(hwnd());
    const Pixels before = ReadScreen(whole);
    ASSERT_FALSE(ui::ReadSystemLook().highContrast) << "the prefix has High Contrast on";
    ASSERT_NE(Surface(), RGB(0, 0, 0)) << "the system's button face is black: the scheme would not show";

    Apply(HighContrastBlack());
    for (const Control l : wintest::kLabels) {
        SCOPED_TRACE("label #" + std::to_string(static_cast<int>(l) + 1));
        const Tally t = Count(ScreenRect(Child(l)));
        EXPECT_GT(t.bright, 15) << "no text to be seen: the label's text is not the system's text colour";
        EXPECT_GT(t.dark, t.bright) << "the label's surface is not the system's button face";
    }
    for (const Control e : {Control::目标音量, Control::当前}) {
        SCOPED_TRACE("box #" + std::to_string(static_cast<int>(e) + 1));
        RECT area{};
        ::SendMessageW(Child(e), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        ::MapWindowPoints(Child(e), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        const Tally t = Count(area);
        EXPECT_GT(t.bright, 15) << "the digits are not in the system's window-text colour";
        EXPECT_GT(t.dark, t.bright) << "the box is not the system's window colour";
    }
    // The pictures are blended over the scheme's face: a corner outside the rounded square.
    const RECT close = ScreenRect(Child(Control::关闭));
    EXPECT_EQ(ReadScreen(close)(close.left, close.top), RGB(0, 0, 0));
    // The window's own surface between the controls.
    EXPECT_EQ(Surface(), RGB(0, 0, 0));

    // The system says its colours changed: the window reads its look again, the system's, with
    // High Contrast off, and every pixel is as before.
    Tell(WM_SYSCOLORCHANGE, 0);
    EXPECT_EQ(Surface(), ::GetSysColor(COLOR_BTNFACE)) << "the window kept the High Contrast look";
    const Pixels after = ReadScreen(whole);
    ASSERT_EQ(after.p.size(), before.p.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.p.size(); ++i) differing += after.p[i] != before.p[i];
    EXPECT_EQ(differing, 0u) << "pixels differ from the window before High Contrast";

    // The same for a change of settings (SPI_SETHIGHCONTRAST among them).
    Apply(HighContrastBlack());
    ASSERT_EQ(Surface(), RGB(0, 0, 0));
    Tell(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST);
    EXPECT_EQ(Surface(), ::GetSysColor(COLOR_BTNFACE)) << "the window kept the High Contrast look";
    EXPECT_EQ(ReadScreen(whole).p, before.p);
}

// Outside High Contrast the form's own colours stand, whatever the system's text colours are.
TEST_F(MainWindowLook, OutsideHighContrastTheLabelsAreBlackAndTheDigitsBlueOnWhite) {
    const Tally label = Count(ScreenRect(Child(Control::透明标签4)));
    EXPECT_GT(label.dark, 15);
    RECT area{};
    ::SendMessageW(Child(Control::当前), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    ::MapWindowPoints(Child(Control::当前), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    const Pixels px = ReadScreen(area);
    int blue = 0, white = 0;
    for (const COLORREF c : px.p) {
        blue += GetBValue(c) > 200 && GetRValue(c) < 120;
        white += c == RGB(255, 255, 255);
    }
    EXPECT_GT(blue, 15);
    EXPECT_GT(white, blue);
}

}  // namespace
}  // namespace kelvaro
