// The labels as the screen shows them: every edit box's border stands as the box drew it (no
// label paints over one), at 100 % and after a move to a display of 150 %.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "look_fixture.h"
#include "ui/form.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::Brightness;
using wintest::Pixels;
using wintest::PumpUntil;
using wintest::ReadScreen;
using wintest::ScreenRect;

using LabelLook = wintest::WindowLook;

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

TEST_F(LabelLook, NoLabelPaintsOverTheBorderOfABoxAt100And150Percent) {
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        if (dpi != 96) ChangeDpi(dpi);
        ASSERT_EQ(window().Width(), dpi == 96 ? 282 : 423) << "laid out for the DPI";
        // Every label reaches into or up to a box: the test looks where a label could spoil one.
        for (const Control e : wintest::kEdits) {
            const std::string name = "box #" + std::to_string(static_cast<int>(e) + 1);
            ExpectBordersWhole(Child(e), name.c_str(), ::GetSysColor(COLOR_BTNFACE));
        }
    }
}

}  // namespace
}  // namespace kelvaro
