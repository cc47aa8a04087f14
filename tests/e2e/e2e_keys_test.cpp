// Keys on the main window: Tab moves between the fields in form order; Enter and Esc have
// no meaning of their own.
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

TEST_F(Keys, TabWalksTheFieldsInFormOrderAndEnterAndEscDoNothing) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));

    // A click puts the caret into the hour field.
    HWND hour = p.control(Control::编辑框_时);
    ::PostMessageW(hour, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hour, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == hour; })) << "the click gave the hour field no focus";

    const Control order[] = {Control::编辑框_分, Control::编辑框_秒, Control::目标音量, Control::当前,
                             Control::编辑框_时};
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
    EXPECT_FALSE(FileExists(p.settingsPath())) << "Enter or Esc changed a setting";
}

}  // namespace
}  // namespace kelvaro::e2e
