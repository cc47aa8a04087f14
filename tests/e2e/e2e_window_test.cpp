// End-to-end: the main window's shape and its controls, the same whichever way the program
// starts.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

struct StartKind {
    const char* name;
    bool withSettings;
};

void PrintTo(const StartKind& k, std::ostream* os) { *os << k.name; }

class WindowShape : public ProgramTest, public ::testing::WithParamInterface<StartKind> {};

TEST_P(WindowShape, FramelessTopmostAndOwnedByAHiddenToolWindow) {
    Program& p = GetParam().withSettings
                     ? StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}))
                     : Start();
    HWND main = p.mainWindow();
    WindowFacts f = ReadWindowFacts(main);

    EXPECT_EQ(f.width(), kMainWidth);
    EXPECT_EQ(f.height(), kMainHeight);
    struct Bit {
        const char* name;
        DWORD bit;
        bool wanted;
    };
    for (const Bit& b : {Bit{"WS_BORDER", WS_BORDER, false}, Bit{"WS_DLGFRAME", WS_DLGFRAME, false},
                         Bit{"WS_THICKFRAME", WS_THICKFRAME, false}, Bit{"WS_SYSMENU", WS_SYSMENU, false},
                         Bit{"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX, false}, Bit{"WS_CHILD", WS_CHILD, false},
                         Bit{"WS_POPUP", WS_POPUP, false}, Bit{"WS_MINIMIZEBOX", WS_MINIMIZEBOX, true},
                         Bit{"WS_CLIPCHILDREN", WS_CLIPCHILDREN, true}})
        EXPECT_EQ((f.style & b.bit) != 0, b.wanted) << b.name << " in style " << std::hex << f.style;
    EXPECT_FALSE(f.exStyle & WS_EX_APPWINDOW) << "would give the window a taskbar button";
    EXPECT_TRUE(f.topmost);
    EXPECT_EQ(f.parent, nullptr);
    EXPECT_EQ(ReadText(main).value_or("?"), "") << "the window has no title";

    ASSERT_NE(f.owner, nullptr) << "an unowned top-level window gets a taskbar button";
    WindowFacts owner = ReadWindowFacts(f.owner);
    DWORD ownerPid = 0;
    ::GetWindowThreadProcessId(f.owner, &ownerPid);
    EXPECT_EQ(ownerPid, p.pid());
    EXPECT_FALSE(owner.visible);
    EXPECT_TRUE(owner.exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(owner.width(), 0);
    EXPECT_EQ(owner.height(), 0);
    EXPECT_EQ(ReadText(f.owner).value_or("?"), "");
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowShape,
                         ::testing::Values(StartKind{"FirstRun", false}, StartKind{"WithSettings", true}));

class Controls : public ProgramTest {};

TEST_F(Controls, SitAtTheirPlacesInStackingOrder) {
    Program& p = Start();
    p.mainWindow();
    std::vector<HWND> stacking = p.children();
    ASSERT_EQ(stacking.size(), kControlPlaces.size()) << "one child window per visible control";

    for (size_t i = 0; i < kControlPlaces.size(); ++i) {
        const ControlPlace& place = kControlPlaces[i];
        SCOPED_TRACE(place.name);
        HWND w = p.control(place.control);
        ASSERT_NE(w, nullptr) << "nothing at " << place.left << "," << place.top << " width " << place.width;
        EXPECT_EQ(w, stacking[i]) << "creation order is stacking order, the first on top";
        WindowFacts f = ReadWindowFacts(w);
        EXPECT_TRUE(f.visible);
        EXPECT_TRUE(f.style & WS_CHILD);
        switch (place.kind) {
        case ControlKind::Edit:
            EXPECT_EQ(f.className, L"Edit");
            EXPECT_GT(f.height(), 24) << "made as tall as one ideograph of its font";
            EXPECT_TRUE(f.exStyle & WS_EX_CLIENTEDGE);
            EXPECT_TRUE(f.style & WS_TABSTOP);
            EXPECT_TRUE(f.style & ES_CENTER);
            EXPECT_TRUE(f.style & ES_AUTOHSCROLL);
            EXPECT_FALSE(f.style & (ES_MULTILINE | ES_READONLY | ES_PASSWORD | ES_NUMBER | ES_NOHIDESEL))
                << std::hex << f.style;
            break;
        case ControlKind::Label:
            EXPECT_NE(f.className, L"Edit");
            EXPECT_EQ(f.height(), 30);
            EXPECT_TRUE(f.exStyle & WS_EX_TRANSPARENT);
            break;
        case ControlKind::PictureButton:
            EXPECT_NE(f.className, L"Edit");
            EXPECT_EQ(f.height(), 30);
            EXPECT_FALSE(f.regionBox.has_value()) << "picture buttons are plain rectangles";
            break;
        }
    }
}

}  // namespace
}  // namespace kelvaro::e2e
