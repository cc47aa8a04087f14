// How the main window looks on the screen, made in this process and read back from the
// screen: every edit box's border stands as the box drew it (no label paints over one), the
// widest number a box takes is shown whole, at 100 % and after a move to a display of 150 %,
// and under High Contrast every label and box is drawn in the system's colours and every picture
// button's glyph in its button text colour on its face (Wine cannot switch High Contrast on,
// so the tests give the window a High Contrast look of their own); a picture button shows its
// hover picture under the mouse and a focus rectangle while it has the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/png_picture.h"
#include "ui/resource_ids.h"
#include "screen_pixels.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::PumpFor;
using wintest::PumpUntil;
using wintest::TestWindow;

// A screen rectangle's pixels as COLORREFs (0x00BBGGRR), top row first.
struct Pixels {
    RECT at{};
    std::vector<COLORREF> p;
    int width() const { return at.right - at.left; }
    int height() const { return at.bottom - at.top; }
    // x and y in screen coordinates.
    COLORREF operator()(int x, int y) const {
        return p[static_cast<size_t>((y - at.top) * width() + (x - at.left))];
    }
};

Pixels ReadScreen(const RECT& r) {
    Pixels out{r, {}};
    for (const uint32_t v : e2e::ScreenPixels(r))  // 0x00RRGGBB
        out.p.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    return out;
}

RECT ScreenRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

int Brightness(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

const Control kEdits[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量, Control::当前};
const Control kLabels[] = {Control::透明标签1, Control::透明标签2, Control::透明标签3, Control::透明标签5,
                           Control::透明标签4};

class WindowLook : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = std::make_unique<TestWindow>();
        ASSERT_TRUE(w_->created);
        // Other tests of this prefix make their windows at the form's place or in the middle of
        // the screen at the same time: this one is read from the screen in a corner of its own.
        w_->window.SetLeft(1150);
        w_->window.SetTop(760);
        w_->window.SetVisible(true);
        Settle();
    }
    // Gives the window `look` and waits until the screen shows it.
    void Apply(const ui::Look& look) {
        look_ = look;
        window().ApplyLook(look);
        Settle();
    }
    // Tells the window what the system says, as the system does, and waits until the screen
    // shows the system's look.
    void Tell(UINT msg, WPARAM wp) {
        look_ = ui::ReadSystemLook();
        ::SendMessageW(hwnd(), msg, wp, 0);
        Settle();
    }
    // The window's own surface near its top left corner, on the screen.
    COLORREF Surface() {
        const RECT whole = ScreenRect(hwnd());
        return ReadScreen(whole)(whole.left + 2, whole.top + 2);
    }
    ui::MainWindow& window() { return w_->window; }
    HWND hwnd() { return w_->window.Handle(); }
    // The controls of the form in the window's present layout, found in stacking order.
    HWND Child(Control c) {
        size_t index = 0;
        for (const ui::ControlSpec& spec : ui::Form()) {
            if (spec.id == c) break;
            if (spec.kind != ui::ControlKind::Timer) ++index;
        }
        HWND child = ::GetWindow(hwnd(), GW_CHILD);
        for (size_t i = 0; child && i < index; ++i) child = ::GetWindow(child, GW_HWNDNEXT);
        return child;
    }
    // Paints the window and waits until the screen shows it: the window's own surface in the
    // colour of its look near its corner, and two reads of it 100 ms apart that agree (a busy
    // machine brings the paint to the screen late).
    void Settle() {
        ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const COLORREF face = look_.system.buttonFace;
        std::vector<COLORREF> last;
        for (int i = 0; i < 50; ++i) {
            PumpFor(100);
            const RECT whole = ScreenRect(hwnd());
            const Pixels now = ReadScreen(whole);
            const bool shown = !now.p.empty() && now(whole.left + 2, whole.top + 2) == face;
            if (shown && now.p == last) return;
            last = shown ? now.p : std::vector<COLORREF>{};
        }
    }
    void ChangeDpi(int dpi) {
        RECT suggested{};  // the window takes its size from the form, not from this
        ::SendMessageW(hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Settle();
    }

    std::unique_ptr<TestWindow> w_;
    ui::Look look_ = ui::ReadSystemLook();  // the look the window was given last
};

// Each of the two outer lines of each side of a box is one colour from end to end (its
// corners aside): a label painted over it would leave its own background or its text there.
void ExpectBordersWhole(HWND edit, const char* name, COLORREF face) {
    SCOPED_TRACE(name);
    const RECT r = ScreenRect(edit);
    const Pixels px = ReadScreen(r);
    ASSERT_EQ(px.p.size(), static_cast<size_t>(px.width() * px.height()));
    struct Line {
        const char* side;
        int x0, y0, dx, dy, length;
    };
    const int w = px.width(), h = px.height();
    for (int depth = 0; depth < 2; ++depth) {
        const Line lines[] = {
            {"left", r.left + depth, r.top + 2, 0, 1, h - 4},
            {"right", r.right - 1 - depth, r.top + 2, 0, 1, h - 4},
            {"top", r.left + 2, r.top + depth, 1, 0, w - 4},
            {"bottom", r.left + 2, r.bottom - 1 - depth, 1, 0, w - 4},
        };
        for (const Line& l : lines) {
            const COLORREF first = px(l.x0, l.y0);
            int differing = 0, at = -1;
            for (int i = 0; i < l.length; ++i)
                if (px(l.x0 + l.dx * i, l.y0 + l.dy * i) != first) {
                    ++differing;
                    if (at < 0) at = i;
                }
            if (depth == 0) EXPECT_NE(first, face) << l.side << ": no border drawn";
            EXPECT_EQ(differing, 0) << l.side << " line " << depth << ": " << differing << " of " << l.length
                                    << " pixels differ from its first, from pixel " << at;
        }
    }
}

TEST_F(WindowLook, NoLabelPaintsOverTheBorderOfABoxAt100And150Percent) {
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        if (dpi != 96) ChangeDpi(dpi);
        ASSERT_EQ(window().Width(), dpi == 96 ? 282 : 423) << "laid out for the DPI";
        // Every label reaches into or up to a box: the test looks where a label could spoil one.
        for (const Control e : kEdits) {
            const std::string name = "box #" + std::to_string(static_cast<int>(e) + 1);
            ExpectBordersWhole(Child(e), name.c_str(), ::GetSysColor(COLOR_BTNFACE));
        }
    }
}

// The widest texts the boxes take ("100" in 目标 and 当前, "00" in the time boxes) lie inside
// the box's formatting rectangle, so none is scrolled or cut, at 100, 150 and 200 %.
TEST_F(WindowLook, TheWidestNumberOfEachBoxFitsItsTextArea) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        if (dpi != 96) ChangeDpi(dpi);
        for (const Control e : kEdits) {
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

TEST_F(WindowLook, HighContrastDrawsLabelsAndBoxesInTheSystemsColoursAndOffDrawsAsBefore) {
    window().SetText(Control::当前, "100");
    Settle();
    const RECT whole = ScreenRect(hwnd());
    const Pixels before = ReadScreen(whole);
    ASSERT_FALSE(ui::ReadSystemLook().highContrast) << "the prefix has High Contrast on";
    ASSERT_NE(Surface(), RGB(0, 0, 0)) << "the system's button face is black: the scheme would not show";

    Apply(HighContrastBlack());
    for (const Control l : kLabels) {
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
TEST_F(WindowLook, OutsideHighContrastTheLabelsAreBlackAndTheDigitsBlueOnWhite) {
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

// ---- The picture buttons ----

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
TEST_F(WindowLook, HighContrastDrawsThePictureButtonsInTheButtonTextColourOnTheFace) {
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
TEST_F(WindowLook, APictureButtonShowsItsHoverPictureUnderTheMouseAndAFocusRectangleWithTheFocus) {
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
