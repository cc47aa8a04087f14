// End-to-end: the main window's shape and its controls, the same whichever way the program
// starts, and what a screen reader in another process is told about them.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleacc.h>

#include <ostream>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"
#include "win/scoped.h"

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
            EXPECT_TRUE(f.style & WS_TABSTOP) << "the keyboard reaches the picture buttons";
            break;
        }
    }
}

// ---- What a screen reader hears ----

// COM on the test's thread, as a screen reader has it.
class ScreenReader : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        com_ = true;
    }
    void TearDown() override {
        if (com_) ::CoUninitialize();
        ProgramTest::TearDown();
    }
    bool com_ = false;
};

struct Heard {
    HRESULT found = E_FAIL;
    std::wstring name, value, defaultAction;
    long role = 0;
    HWND window = nullptr;     // WindowFromAccessibleObject
    HWND oleWindow = nullptr;  // the object's own IOleWindow
};

std::wstring Taken(BSTR text) {
    std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return out;
}

// The control's client object, as AccessibleObjectFromWindow gives it to another process.
win::ComPtr<IAccessible> ObjectOf(HWND w, HRESULT& found) {
    win::ComPtr<IAccessible> object;
    found = ::AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(object.GetAddressOf()));
    return object;
}

VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

Heard Hear(HWND w) {
    Heard h;
    const win::ComPtr<IAccessible> object = ObjectOf(w, h.found);
    if (FAILED(h.found) || !object) return h;
    BSTR text = nullptr;
    if (object->get_accName(Self(), &text) == S_OK) h.name = Taken(text);
    text = nullptr;
    if (object->get_accValue(Self(), &text) == S_OK) h.value = Taken(text);
    text = nullptr;
    if (object->get_accDefaultAction(Self(), &text) == S_OK) h.defaultAction = Taken(text);
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4) h.role = role.lVal;
    ::VariantClear(&role);
    ::WindowFromAccessibleObject(object.Get(), &h.window);
    win::ComPtr<IOleWindow> ole;
    if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(ole.GetAddressOf()))))
        ole->GetWindow(&h.oleWindow);
    return h;
}

// A push button of the system's, made in this process: what the system tells a screen reader
// of any push button on this system (on Windows ROLE_SYSTEM_PUSHBUTTON and its "Press"; Wine
// 8's object gives a button the client role and no default action).
class SystemPushButton {
public:
    // Shown as the program's buttons are, off the screen and never active.
    SystemPushButton() {
        parent_.reset(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"Static", L"", WS_POPUP, -400, -400, 100,
                                        100, nullptr, nullptr, nullptr, nullptr));
        button_ = ::CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 30, 30,
                                    parent_.get(), nullptr, nullptr, nullptr);
        if (parent_) ::ShowWindow(parent_.get(), SW_SHOWNOACTIVATE);
    }
    HWND get() const { return button_; }

private:
    win::ScopedWindow parent_;
    HWND button_ = nullptr;
};

// A label's caption as a screen reader says it: without the full-width colon.
std::wstring Caption(const char* gbkLabel) {
    std::wstring caption = FromGbk(gbkLabel);
    if (!caption.empty() && caption.back() == L'\uFF1A') caption.pop_back();
    return caption;
}

const struct {
    Control button;
    const char* caption;
} kButtons[] = {{Control::关闭, texts::kCaptionClose},
                {Control::最小化, texts::kCaptionMinimize},
                {Control::HomepageButton, texts::kCaptionHelp}};

TEST_F(ScreenReader, HearsEachBoxByItsLabelAndEachPictureButtonAsTheSystemsNamedPushButton) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));

    const struct {
        Control box;
        const char* label;
    } boxes[] = {{Control::编辑框_时, texts::kLabelHour},   {Control::编辑框_分, texts::kLabelMinute},
                 {Control::编辑框_秒, texts::kLabelSecond}, {Control::目标音量, texts::kLabelTarget},
                 {Control::当前, texts::kLabelCurrent}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(PlaceOf(b.box).name);
        const HWND box = p.control(b.box);
        const Heard h = Hear(box);
        ASSERT_EQ(h.found, S_OK) << "no accessible object";
        EXPECT_EQ(h.name, Caption(b.label)) << "the box is not named by its label";
        EXPECT_FALSE(h.name.empty());
        EXPECT_EQ(h.role, ROLE_SYSTEM_TEXT) << "an edit box stays editable text";
        EXPECT_EQ(h.value, FromGbk(ReadText(box).value_or("?"))) << "the value is the box's text";
        EXPECT_EQ(h.window, box) << "WindowFromAccessibleObject does not give the box";
        EXPECT_EQ(h.oleWindow, box) << "the object answers for no IOleWindow of the box's";
    }

    const SystemPushButton reference;
    ASSERT_NE(reference.get(), nullptr);
    const Heard system = Hear(reference.get());
    ASSERT_EQ(system.found, S_OK);
    for (const auto& b : kButtons) {
        SCOPED_TRACE(PlaceOf(b.button).name);
        const HWND button = p.control(b.button);
        const WindowFacts f = ReadWindowFacts(button);
        EXPECT_EQ(f.className, L"Button") << "not the system's button";
        EXPECT_EQ(f.style & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        const Heard h = Hear(button);
        ASSERT_EQ(h.found, S_OK) << "no accessible object";
        EXPECT_EQ(h.name, FromGbk(b.caption));
        EXPECT_EQ(h.role, system.role) << "not heard as the system's push buttons are";
        EXPECT_EQ(h.defaultAction, system.defaultAction);
        EXPECT_EQ(h.window, button) << "WindowFromAccessibleObject does not give the button";
    }
}

// The default action of 最小化 presses it, as for any push button: the window goes to the tray.
// Where the system's object does no default action for a button (Wine 8 answers E_NOTIMPL,
// as for the test's own push button), the button is pressed as the system's object presses a
// push button where it does (a BM_CLICK posted to it).
TEST_F(ScreenReader, TheMinimizeButtonsDefaultActionHidesTheWindow) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));

    const SystemPushButton reference;
    HRESULT found = E_FAIL;
    const win::ComPtr<IAccessible> system = ObjectOf(reference.get(), found);
    ASSERT_EQ(found, S_OK);
    const HRESULT systemDoes = system->accDoDefaultAction(Self());

    const HWND minimizeButton = p.control(Control::最小化);
    const win::ComPtr<IAccessible> minimize = ObjectOf(minimizeButton, found);
    ASSERT_EQ(found, S_OK);
    const HRESULT does = minimize->accDoDefaultAction(Self());
    EXPECT_EQ(does, systemDoes) << "the button's default action is not the system's push button's";
    if (FAILED(does)) {
        ASSERT_TRUE(::IsWindowVisible(main)) << "a default action that failed hid the window";
        ASSERT_TRUE(::PostMessageW(minimizeButton, BM_CLICK, 0, 0));
    }
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main); })) << "the default action did not press 最小化";
    EXPECT_TRUE(p.running());
}

}  // namespace
}  // namespace kelvaro::e2e
