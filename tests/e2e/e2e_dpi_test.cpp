// The program at display scales of 150 and 200 % (the prefix's LogPixels at 144 and 192 DPI,
// set for each test and put back after it): the window, its region and its controls scaled
// from the form's 96-DPI pixels, texts that fit their controls, the button pictures drawn for
// the scale, and a tray icon of the system's small-icon size. (At 96 DPI every other test
// checks the form's own pixels.)
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"
#include "notification_area.h"
#include "screen_pixels.h"
#include "ui/blend_rules.h"
#include "ui/png_picture.h"
#include "win/scoped.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

struct Scale {
    const char* name;
    int dpi;
    const char* artSuffix;  // of the pictures drawn for it
    int iconPixels;         // the small-icon size at that DPI
};
void PrintTo(const Scale& s, std::ostream* os) { *os << s.name; }

const Scale kScales[] = {{"Percent150", 144, "_150", 24}, {"Percent200", 192, "_200", 32}};

// An art file of the source tree, decoded, blended over the button face as the program blends
// it: 0x00RRGGBB pixels, top row first; empty when it cannot be read.
std::vector<uint32_t> ArtPixels(const std::string& name, int& size) {
    const std::optional<std::string> bytes =
        ReadFileBytes(WindowsPathOfExe((std::string(KELVARO_ART_DIR) + "/" + name).c_str()));
    if (!bytes) return {};
    std::vector<uint8_t> rgba;
    int height = 0;
    if (!ui::DecodePng(bytes->data(), bytes->size(), rgba, size, height)) return {};
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    std::vector<uint32_t> out = ui::BlendOverBackground(rgba, {GetRValue(face), GetGValue(face), GetBValue(face)});
    for (uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

// The width and height of a text in the program's field font at that DPI (bold, 21 pixels at
// 96 DPI, scaled), as the screen measures it.
SIZE TextExtent(const std::string& gbk, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -ScaledPixels(21, dpi);
    lf.lfWeight = 700;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    win::ScopedGdiObject font(::CreateFontIndirectW(&lf));
    const std::wstring text = FromGbk(gbk);
    SIZE extent{};
    HDC screen = ::GetDC(nullptr);
    {
        win::ScopedSelect select(screen, font.get());
        ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    }
    ::ReleaseDC(nullptr, screen);
    return extent;
}

class Dpi : public ProgramTest, public ::testing::WithParamInterface<Scale> {
protected:
    Program& StartAtScale(std::optional<std::string> settings = std::nullopt) {
        LaunchOptions o;
        o.dpi = GetParam().dpi;
        o.settings = std::move(settings);
        return Start(o);
    }
    int Px(int pixels) const { return ScaledPixels(pixels, GetParam().dpi); }
};

TEST_P(Dpi, TheWindowRegionAndControlsAreScaledAndCentredWithTheirTextsFitting) {
    DisplayScale scale(GetParam().dpi);
    ASSERT_TRUE(scale.set());
    Program& p = StartAtScale();
    HWND main = p.mainWindow();  // found at its scaled size
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) && LayeredAlpha(main) == BYTE{255}; }));

    const WindowFacts f = ReadWindowFacts(main);
    EXPECT_EQ(f.width(), Px(kMainWidth));
    EXPECT_EQ(f.height(), Px(kMainHeight));
    // Centred with its scaled size: a quarter of the free height from the top.
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - f.width()) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - f.height()) / 4;
    EXPECT_TRUE(SameRect(f.rect, RECT{left, top, left + f.width(), top + f.height()})) << Describe(f.rect);
    ASSERT_TRUE(f.regionBox.has_value());
    EXPECT_TRUE(SameRect(*f.regionBox, RECT{0, 0, f.width(), f.height()})) << Describe(*f.regionBox);

    for (const ControlPlace& place : kControlPlaces) {
        SCOPED_TRACE(place.name);
        HWND w = p.control(place.control);  // found at its scaled place, with its scaled width
        ASSERT_NE(w, nullptr) << "nothing at the scaled place of the control";
        RECT client{};
        ::GetClientRect(w, &client);
        const WindowFacts c = ReadWindowFacts(w);
        switch (place.kind) {
        case ControlKind::PictureButton:
            EXPECT_EQ(c.height(), Px(30));
            break;
        case ControlKind::Label: {
            EXPECT_EQ(c.height(), Px(30));
            const SIZE text = TextExtent(ReadText(w).value_or(""), GetParam().dpi);
            EXPECT_LE(text.cy, client.bottom) << "the label's text is taller than the label";
            // A label draws unclipped from its left or right edge: its text may reach past the
            // label as far as at 96 DPI, scaled, and not further.
            const SIZE at96 = TextExtent(ReadText(w).value_or(""), 96);
            EXPECT_LE(text.cx - client.right, Px(std::max<int>(0, at96.cx - place.width)) + 1)
                << "text " << text.cx << " wide in a label " << client.right << " wide";
            break;
        }
        case ControlKind::Edit: {
            // Made as tall as one ideograph of its font, which is scaled: a font left at its
            // 96-DPI size would leave the box at its scaled 24 pixels at 150 % (at 200 % the
            // scaled font's line and edges are 48 pixels, the scaled 24, as in SimSun).
            const SIZE ideograph = TextExtent(ToGbk(L"\u5434"), GetParam().dpi);  // 吴
            if (GetParam().dpi < 192) EXPECT_GT(c.height(), Px(24));
            EXPECT_GE(c.height(), Px(24));
            EXPECT_GE(client.bottom, ideograph.cy) << "the box is lower than a line of its font";
            // The widest text the box takes, as many of the widest digit as its limit allows, fits
            // inside it (the test prefixes draw the fields' font with half-width digits, as a
            // Chinese Windows does; the edit's margins are checked in tests/win).
            const std::string shown = ReadText(w).value_or("");
            const std::string widest(place.width > 40 ? 3 : 2, '0');
            for (const std::string& t : {shown, widest}) {
                const SIZE text = TextExtent(t, GetParam().dpi);
                EXPECT_LE(text.cx, client.right)
                    << "\"" << t << "\" is " << text.cx << " wide in a box of " << client.right;
                EXPECT_LE(text.cy, client.bottom) << "\"" << t << "\" is taller than its box";
            }
            break;
        }
        }
    }
}

TEST_P(Dpi, EachPictureButtonShowsTheArtDrawnForTheScale) {
    DisplayScale scale(GetParam().dpi);
    ASSERT_TRUE(scale.set());
    Program& p = StartAtScale();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) && LayeredAlpha(main) == BYTE{255}; }));
    ASSERT_TRUE(p.sync());

    const struct {
        Control control;
        const char* art;
    } buttons[] = {{Control::关闭, "close_normal"}, {Control::最小化, "minimize_normal"},
                   {Control::HomepageButton, "homepage_normal"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.art);
        int size = 0;
        const std::vector<uint32_t> art = ArtPixels(std::string(b.art) + GetParam().artSuffix + ".png", size);
        ASSERT_FALSE(art.empty()) << "the art file cannot be read";
        ASSERT_EQ(size, Px(30)) << "the art of this scale has the button's size";
        const RECT r = ReadWindowFacts(p.control(b.control)).rect;
        std::vector<uint32_t> shown;
        // The screen shows the last paint: wait until the fade-in's last frame is on it.
        WaitUntil([&] { return (shown = ScreenPixels(r)) == art; }, 3s);
        ASSERT_EQ(shown.size(), art.size());
        size_t differing = 0;
        for (size_t i = 0; i < art.size(); ++i) differing += shown[i] != art[i];
        EXPECT_EQ(differing, 0u) << "of " << art.size() << " pixels differ from the art";
    }
}

// A hidden start puts up its tray icon at the small-icon size of the scale (16 pixels at 96 DPI).
TEST_P(Dpi, TheTrayIconHasTheSmallIconSizeOfTheScale) {
    DisplayScale scale(GetParam().dpi);
    ASSERT_TRUE(scale.set());
    StandInNotificationArea area(0);  // takes nothing away; notes what it hands on
    ASSERT_TRUE(area.made());
    Program& p = StartAtScale(SettingsBytes({{texts::kKeyHour, "7"}}));
    p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return area.handedOn() >= 1; })) << "the program put up no icon";
    EXPECT_EQ(area.iconWidth(), GetParam().iconPixels);
    EXPECT_EQ(area.iconHeight(), GetParam().iconPixels);
}

INSTANTIATE_TEST_SUITE_P(Scales, Dpi, ::testing::ValuesIn(kScales));

}  // namespace
}  // namespace kelvaro::e2e
