// Keys on the main window: Tab moves between the fields and the picture buttons in form order;
// Space and Enter press a focused picture button; Enter and Esc have no meaning of their own
// in a field.
#include <gtest/gtest.h>
#include <windows.h>

#include "e2e_support.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

HWND FocusOf(HWND anyWindowOfThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(anyWindowOfThread, nullptr);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

void PressKey(HWND target, UINT key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

using Keys = ProgramTest;

TEST_F(Keys, TabWalksTheFieldsAndButtonsInFormOrderAndEnterAndEscDoNothingInAField) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));

    // A click puts the caret into the hour field.
    HWND hour = p.control(Control::编辑框_时);
    ::PostMessageW(hour, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hour, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == hour; })) << "the click gave the hour field no focus";

    const Control order[] = {Control::编辑框_分, Control::编辑框_秒,      Control::关闭,   Control::最小化,
                             Control::HomepageButton, Control::目标音量, Control::当前, Control::编辑框_时};
    for (Control next : order) {
        PressKey(FocusOf(main), VK_TAB);
        HWND expected = p.control(next);
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == expected; }))
            << "Tab did not reach " << PlaceOf(next).name;
    }

    const std::string target = *p.text(Control::目标音量);
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        PressKey(FocusOf(main), key);
        ASSERT_TRUE(p.sync());
        EXPECT_TRUE(p.running());
        EXPECT_TRUE(::IsWindowVisible(main)) << "key " << key << " hid the window";
        EXPECT_EQ(FindMessageBox(p.pid()), nullptr) << "key " << key << " asked something";
    }
    EXPECT_EQ(*p.text(Control::目标音量), target);
    EXPECT_FALSE(FileIsThere(p.settingsPath())) << "Enter or Esc changed a setting";
}

// A picture button reached with Tab is pressed by Enter and by Space, as the system's push
// buttons are: Enter on 关闭 asks the close question, Space on 最小化 hides the window.
class FocusedButton : public Keys {
protected:
    // Starts the program and tabs from the second field to `button`, `tabs` presses on.
    HWND Reach(Program& p, Control button, int tabs) {
        HWND main = p.mainWindow();
        if (!main || !WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) return nullptr;
        HWND second = p.control(Control::编辑框_秒);
        ::PostMessageW(second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(second, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        if (!WaitUntil([&] { return FocusOf(main) == second; })) return nullptr;
        for (int i = 0; i < tabs; ++i) {
            HWND from = FocusOf(main);
            PressKey(from, VK_TAB);
            if (!WaitUntil([&] { return FocusOf(main) != from; })) return nullptr;
        }
        HWND target = p.control(button);
        return FocusOf(main) == target ? target : nullptr;
    }
};

TEST_F(FocusedButton, EnterOnCloseAsks) {
    Program& p = Start();
    HWND close = Reach(p, Control::关闭, 1);
    ASSERT_NE(close, nullptr) << "Tab from 秒 did not reach 关闭";
    PressKey(close, VK_RETURN);
    HWND box = p.waitMessageBox();
    ASSERT_NE(box, nullptr) << "Enter on the focused 关闭 asked nothing";
    ASSERT_TRUE(PressButton(box, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return FindMessageBox(p.pid()) == nullptr; }));
    EXPECT_TRUE(p.running());
}

TEST_F(FocusedButton, SpaceOnMinimizeHides) {
    Program& p = Start();
    HWND minimize = Reach(p, Control::最小化, 2);
    ASSERT_NE(minimize, nullptr) << "two Tabs from 秒 did not reach 最小化";
    HWND main = p.mainWindow();
    PressKey(minimize, VK_SPACE);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main); })) << "Space on the focused 最小化 did not hide the window";
    EXPECT_TRUE(p.running());
}

}  // namespace
}  // namespace kelvaro::e2e
