// End-to-end tests: the real Kelvaro.exe under Wine, driven from this process.
// Suites named Texts* (and the code page probe) also run under a Chinese ANSI code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

using Entries = std::vector<std::pair<std::string, std::string>>;

// The key=value lines of section 配置, in file order.
Entries SettingsEntries(const std::string& file) {
    const std::string header = std::string("[") + texts::kSection + "]";
    Entries out;
    bool inSection = false;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find('\n', pos);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == header;
            continue;
        }
        size_t eq = line.find('=');
        if (inSection && eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

class E2e : public ProgramTest {};

// ---------------------------------------------------------------------------------------
// The main window's shape, the same whichever way the program starts.

struct StartKind {
    const char* name;
    bool withSettings;
};

void PrintTo(const StartKind& k, std::ostream* os) { *os << k.name; }

class WindowShape : public E2e, public ::testing::WithParamInterface<StartKind> {};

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

TEST_F(E2e, ControlsSitAtTheirPlacesInStackingOrder) {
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

TEST_F(E2e, FirstRunShowsTheWindowCentredAndFadesItIn) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows the window";

    // The fade rises from 2 to 255 in steps of 5 every 10 ms: sample it on the way.
    std::vector<int> alphas;
    WaitUntil(
        [&] {
            if (auto a = LayeredAlpha(main)) {
                if (alphas.empty() || alphas.back() != *a) alphas.push_back(*a);
                return *a == 255;
            }
            return false;
        },
        5000ms, 1ms);
    ASSERT_FALSE(alphas.empty()) << "the window never became layered";
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_LT(alphas.front(), 255) << "the window appeared opaque at once";
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end())) << "a fade-in only rises";

    WindowFacts f = ReadWindowFacts(main);
    EXPECT_TRUE(SameRect(f.rect, MainWindowPlace())) << Describe(f.rect);
    EXPECT_FALSE(f.iconic);
    EXPECT_TRUE(f.exStyle & WS_EX_LAYERED) << "the window stays layered after the fade";
    EXPECT_TRUE(f.topmost);
    ASSERT_TRUE(f.regionBox.has_value()) << "the window has a rounded region";
    EXPECT_EQ(f.regionBox->left, 0);
    EXPECT_EQ(f.regionBox->top, 0);
    EXPECT_EQ(f.regionBox->right, kMainWidth);
    EXPECT_EQ(f.regionBox->bottom, kMainHeight);

    EXPECT_FALSE(FileExists(p.settingsPath())) << "nothing is saved before the user edits a field";
}

TEST_F(E2e, WithSettingsTheWindowStaysHidden) {
    Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}));
    HWND main = p.mainWindow();
    // The start-up is over once the settings have been loaded into the fields.
    ASSERT_TRUE(WaitUntil([&] { return p.text(Control::编辑框_时) == "7"; }));
    ASSERT_TRUE(p.sync());
    WindowFacts f = ReadWindowFacts(main);
    EXPECT_FALSE(f.visible);
    EXPECT_FALSE(f.alpha.has_value()) << "no fade-in without showing";
    EXPECT_TRUE(f.regionBox.has_value()) << "the rounded region is given at every start";
}

TEST_F(E2e, AutostartValueFollowsTheExecutable) {
    ASSERT_TRUE(DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue));
    // Started from one place and then from others, the value names the latest one.
    struct Place {
        const wchar_t* folder;
        const wchar_t* exeName;
    };
    for (const Place& place : {Place{L"Autostart-first", L"Kelvaro.exe"}, Place{L"Autostart-moved", L"Kelvaro.exe"},
                               Place{L"Autostart-renamed", L"Volume Tool.exe"}}) {
        LaunchOptions o;
        o.runName = place.folder;
        o.exeName = place.exeName;
        Program& p = Start(o);
        SCOPED_TRACE(ToGbk(p.exePath()));
        std::string expected = "\"";
        expected += ToGbk(p.exePath());
        expected += '"';
        expected.push_back('\0');  // REG_SZ data holds its terminating NUL
        std::optional<RegistryValue> v;
        EXPECT_TRUE(WaitUntil([&] {
            v = ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
            return v && v->bytes == expected;
        })) << "value: " << (v ? HexBytes(v->bytes) : std::string("missing"));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
        EndPrograms();
    }
}

// ---------------------------------------------------------------------------------------
// Texts: the Chinese texts and the GBK byte counting, right under any ANSI code page.

TEST(CodePage, IsTheOneOfTheRunsLocale) {
    const char* lang = std::getenv("LANG");
    const bool chinese = lang && std::string(lang).rfind("zh_CN", 0) == 0;
    EXPECT_EQ(::GetACP(), chinese ? 936u : 1252u) << "LANG=" << (lang ? lang : "(unset)");
    // The expected texts themselves are GBK, not UTF-8.
    EXPECT_EQ(HexBytes(texts::kSection), "C5 E4 D6 C3");
}

// The prefix the test runs in is the Windows it claims to be: 64-bit Windows 10 runs this
// 32-bit program under WoW64, the 32-bit prefix without it (scripts/wine-exec names the kind).
TEST(Platform, IsTheWindowsOfTheRunsPrefix) {
    const char* arch = std::getenv("KELVARO_WINE_ARCH");
    ASSERT_TRUE(arch != nullptr) << "run the tests with scripts/test";
    BOOL wow64 = FALSE;
    ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
    EXPECT_EQ(wow64 != FALSE, std::string(arch) == "win64") << "KELVARO_WINE_ARCH=" << arch;

    using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto getVersion = reinterpret_cast<GetVersionFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll"), "RtlGetVersion")));
    ASSERT_TRUE(getVersion != nullptr);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(getVersion(&version), 0);
    EXPECT_EQ(version.dwMajorVersion, 10u);
    EXPECT_EQ(version.dwMinorVersion, 0u);
}

class Texts : public E2e {};

TEST_F(Texts, ControlsShowTheirInitialTexts) {
    // At full level the start-up's refresh of 当前 shows the form's "100" again.
    LaunchOptions o;
    o.prepareEndpoint = [](fake_endpoint::EndpointControl& e) { e.SetLevel(fake_endpoint::Device::A, 1.0f); };
    Program& p = Start(o);
    p.mainWindow();
    struct Case {
        Control control;
        std::string text;
    };
    const Case cases[] = {
        {Control::透明标签1, texts::kLabelHour},   {Control::透明标签2, texts::kLabelMinute},
        {Control::透明标签3, texts::kLabelSecond}, {Control::透明标签5, texts::kLabelTarget},
        {Control::透明标签4, texts::kLabelCurrent}, {Control::编辑框_时, ""},
        {Control::编辑框_分, ""},                  {Control::编辑框_秒, ""},
        {Control::目标音量, "100"},                {Control::当前, "100"},
        {Control::关闭, ""},                       {Control::最小化, ""},
        {Control::HomepageButton, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PlaceOf(c.control).name);
        auto t = p.text(c.control);
        ASSERT_TRUE(t.has_value()) << "control missing or not answering";
        EXPECT_EQ(*t, c.text) << HexBytes(*t) << " against " << HexBytes(c.text);
    }
}

TEST_F(Texts, TypingLimitCountsGbkBytes) {
    const std::string ideograph = texts::kIdeograph;
    struct Case {
        const char* what;
        Control control;
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {"a third digit is refused", Control::编辑框_时, "123", "12"},
        {"a third digit is refused", Control::编辑框_秒, "345", "34"},
        {"three digits fit, a fourth is refused", Control::当前, "0423", "042"},
        {"three digits fit, a fourth is refused", Control::目标音量, "0423", "042"},
        {"a double-byte character fills a two-byte field", Control::编辑框_分, ideograph + "5", ideograph},
        {"a double-byte character takes two of three bytes", Control::目标音量, ideograph + "56", ideograph + "5"},
    };
    Program& p = Start();
    p.mainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PlaceOf(c.control).name) + ": " + c.what);
        // Every tick shows the volume in 当前 again: its case starts right after a tick, so that
        // clearing and typing fall between two.
        if (c.control == Control::当前) {
            const auto sets = p.endpoint().SetCount();
            ASSERT_TRUE(WaitUntil([&] { return p.endpoint().SetCount() > sets; }, 2500ms, Ms{1})) << "no tick";
        }
        ASSERT_TRUE(p.clear(c.control));
        ASSERT_EQ(p.text(c.control), "");
        ASSERT_TRUE(p.type(c.control, c.typed));
        auto t = p.text(c.control).value_or("?");
        EXPECT_EQ(t, c.shown) << HexBytes(t);
    }
}

TEST_F(Texts, LoadingFillsTheFieldsBoundsThemAndCompletesTheFile) {
    using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;
    struct Case {
        const char* what;
        std::string file;
        std::string hour, minute, second, target;
        Entries fileAfter;  // loading saves every field back, a missing key at the end
    };
    const Case cases[] = {
        {"four plain values",
         SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "20"}}),
         "7", "30", "0", "20",
         {{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "20"}}},
        {"values above their bounds, text, a missing key",
         SettingsBytes({{kKeyHour, "30"}, {kKeyMinute, "abc"}, {kKeyTarget, "150"}}),
         "23", "abc", "", "100",
         {{kKeyHour, "23"}, {kKeyMinute, "abc"}, {kKeyTarget, "100"}, {kKeySecond, ""}}},
        {"an empty file", "", "", "", "", "",
         {{kKeyHour, ""}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program& p = StartWithSettings(c.file);
        p.mainWindow();  // ready: the start-up, and with it the loading, is over
        EXPECT_EQ(p.text(Control::编辑框_时), c.hour);
        EXPECT_EQ(p.text(Control::编辑框_分), c.minute);
        EXPECT_EQ(p.text(Control::编辑框_秒), c.second);
        EXPECT_EQ(p.text(Control::目标音量), c.target);
        EXPECT_EQ(SettingsEntries(ReadFileBytes(p.settingsPath()).value_or("")), c.fileAfter);
    }
}

TEST_F(Texts, EveryChangeOfAFieldIsBoundedAndSaved) {
    using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;
    enum class Act { Type, Clear, Set };
    struct Step {
        Control field;
        Act act;
        std::string input;
        std::string shown;
        Entries file;  // the whole section afterwards
    };
    const Step steps[] = {
        // The change that makes the file writes all four fields as the window shows them.
        {Control::编辑框_时, Act::Type, "2", "2", {{kKeyHour, "2"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}}},
        {Control::编辑框_时, Act::Type, "4", "23",
         {{kKeyHour, "23"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "100"}}},
        {Control::编辑框_分, Act::Type, "-5", "-5",
         {{kKeyHour, "23"}, {kKeyMinute, "-5"}, {kKeySecond, ""}, {kKeyTarget, "100"}}},
        {Control::编辑框_秒, Act::Type, "ab", "ab",
         {{kKeyHour, "23"}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, "100"}}},
        {Control::目标音量, Act::Clear, "", "",
         {{kKeyHour, "23"}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, ""}}},
        {Control::目标音量, Act::Type, "999", "100",
         {{kKeyHour, "23"}, {kKeyMinute, "-5"}, {kKeySecond, "ab"}, {kKeyTarget, "100"}}},
        // Texts set from outside the keyboard are not limited, but bounded all the same.
        {Control::编辑框_秒, Act::Set, "60", "59",
         {{kKeyHour, "23"}, {kKeyMinute, "-5"}, {kKeySecond, "59"}, {kKeyTarget, "100"}}},
        {Control::编辑框_分, Act::Set, "07", "07",
         {{kKeyHour, "23"}, {kKeyMinute, "07"}, {kKeySecond, "59"}, {kKeyTarget, "100"}}},
    };
    Program& p = Start();
    p.mainWindow();
    for (const Step& st : steps) {
        SCOPED_TRACE(std::string(PlaceOf(st.field).name) + " <- " + st.input);
        switch (st.act) {
        case Act::Type: ASSERT_TRUE(p.type(st.field, st.input)); break;
        case Act::Clear: ASSERT_TRUE(p.clear(st.field)); break;
        case Act::Set: ASSERT_TRUE(p.setText(st.field, st.input) && p.sync(st.field)); break;
        }
        EXPECT_EQ(p.text(st.field), st.shown);
        EXPECT_EQ(SettingsEntries(ReadFileBytes(p.settingsPath()).value_or("")), st.file);
    }
}

TEST_F(Texts, CloseAsksTheQuestionAndYesEndsTheProgram) {
    Program& p = Start();
    HWND main = p.mainWindow();
    const RECT mainRect = ReadWindowFacts(main).rect;
    ASSERT_TRUE(p.click(Control::关闭));
    HWND box = p.waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after a click on the close button";
    ExpectCloseQuestion(box, main, mainRect);

    ASSERT_TRUE(PressButton(box, IDYES));
    EXPECT_EQ(p.waitExit(), std::optional<DWORD>(0));
}

TEST_F(E2e, CloseNoKeepsItRunningHiddenUntilTheTrayBringsItBack) {
    ASSERT_FALSE(TrayShowsIcons()) << "another program's tray icon is up in this session";
    Program& p = Start();
    HWND main = p.mainWindow();
    // Through the tray once, so that the program has its icon up.
    ASSERT_TRUE(p.click(Control::最小化));
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    ASSERT_TRUE(::IsWindowVisible(main));
    ASSERT_TRUE(TrayShowsIcons());

    ASSERT_TRUE(p.click(Control::关闭));
    HWND box = p.waitMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressButton(box, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    ASSERT_TRUE(p.sync());
    EXPECT_TRUE(p.running());
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main)) << "No only records the minimized state of the hidden window";
    EXPECT_TRUE(TrayShowsIcons());

    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    EXPECT_TRUE(::IsWindowVisible(main)) << "a tray click brings the window back";

    // Asked again (no stale hook in the way), Yes ends the program and takes the icon away.
    ASSERT_TRUE(p.click(Control::关闭));
    box = p.waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question the second time";
    EXPECT_FALSE(HasWindowProperty(main, "SetMessageBoxHook_hHook"));
    ASSERT_TRUE(PressButton(box, IDYES));
    EXPECT_EQ(p.waitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([] { return !TrayShowsIcons(); })) << "a tray icon outlived the program";
}

TEST_F(E2e, TrayClicksHideAndRestoreTheWindow) {
    ASSERT_FALSE(TrayShowsIcons()) << "another program's tray icon is up in this session";
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; }));
    EXPECT_FALSE(TrayShowsIcons()) << "a first run puts up no tray icon";

    ASSERT_TRUE(p.click(Control::最小化));
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_TRUE(::IsIconic(main)) << "the minimize button minimizes, then hides";
    EXPECT_TRUE(TrayShowsIcons());

    ExpectTraySteps(p, main,
                    {
                        {"left click restores", WM_LBUTTONUP, true},
                        {"left click hides", WM_LBUTTONUP, false},
                        {"a mouse move is no event", WM_MOUSEMOVE, false},
                        {"a button press is no event", WM_LBUTTONDOWN, false},
                        {"right click restores", WM_RBUTTONUP, true},
                        {"the context menu key hides", WM_CONTEXTMENU, false},
                        {"a double-click restores", WM_LBUTTONDBLCLK, true},
                    },
                    [] { EXPECT_TRUE(TrayShowsIcons()) << "the icon stays up while the window is shown"; });
}

// ---------------------------------------------------------------------------------------
// Volume: the field 当前 and the schedule, against the tests' own endpoint.

TEST_F(E2e, CurrentFieldShowsTheEndpointsWholePercentAndReappliesIt) {
    using fake_endpoint::Device;
    struct Case {
        const char* what;
        float level;  // negative: no playback device at all
        std::string shown;
    };
    const Case cases[] = {
        {"a whole percent", 0.37f, "37"},
        {"between two percents, rounded and applied again", 0.574f, "57"},
        {"no device", -1.0f, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchOptions o;
        o.prepareEndpoint = [&](fake_endpoint::EndpointControl& e) {
            if (c.level < 0)
                e.SetNoDevice(true);
            else
                e.SetLevel(Device::A, c.level);
        };
        Program& p = Start(o);
        p.mainWindow();
        EXPECT_EQ(p.text(Control::当前), c.shown);
        if (c.level >= 0) {
            const float applied = std::stoi(c.shown) / 100.0f;
            EXPECT_TRUE(WaitUntil([&] { return p.endpoint().Level(Device::A) == applied; }))
                << "level " << p.endpoint().Level(Device::A);
            // Every tick writes the field again, unchanged, and so sets the volume again.
            const auto before = p.endpoint().SetCount();
            EXPECT_TRUE(WaitUntil([&] { return p.endpoint().SetCount() >= before + 2; }, 3500ms))
                << "sets in 3.5 s: " << p.endpoint().SetCount() - before;
            for (const auto& set : p.endpoint().SetsSince(before)) EXPECT_EQ(set.level, applied);
        } else {
            EXPECT_EQ(p.endpoint().SetCount(), 0u) << "nothing to set without a device";
        }
    }
}

TEST_F(E2e, TypingIntoCurrentSetsTheVolumeAndTheTickShowsChangesFromOutside) {
    using fake_endpoint::Device;
    Program& p = Start();
    p.mainWindow();
    fake_endpoint::EndpointControl& e = p.endpoint();
    struct Step {
        std::string typed;
        std::string shown;
        float level;
    };
    const Step steps[] = {
        {"", "", 0.0f},         // a cleared field sets 0
        {"42", "42", 0.42f},
        {"150", "100", 1.0f},   // above 100: the field and the volume go to 100
        {"-20", "-20", 0.0f},   // no lower bound in the field; the volume clamps
    };
    for (const Step& st : steps) {
        SCOPED_TRACE("typed " + st.typed);
        // Every tick shows the volume again: each step starts right after one, so that the
        // clearing and the keys fall between two ticks.
        const auto sets = e.SetCount();
        ASSERT_TRUE(WaitUntil([&] { return e.SetCount() > sets; }, 2500ms, Ms{1})) << "no tick";
        ASSERT_TRUE(p.clear(Control::当前));
        ASSERT_TRUE(p.type(Control::当前, st.typed));
        EXPECT_NEAR(e.Level(Device::A), st.level, 1e-6);
        // The next tick may already have shown the volume again ("-20" becomes "0").
        auto t = p.text(Control::当前).value_or("?");
        EXPECT_TRUE(t == st.shown || t == std::to_string(static_cast<int>(st.level * 100 + 0.5f))) << t;
    }
    e.SetLevel(Device::A, 0.8f);
    EXPECT_TRUE(WaitUntil([&] { return p.text(Control::当前) == "80"; }, 3000ms))
        << "shown: " << p.text(Control::当前).value_or("?");
}

TEST_F(E2e, ScheduleSetsTheTargetVolumeAtTheChosenSecond) {
    using fake_endpoint::Device;
    Program& p = Start();
    p.mainWindow();
    fake_endpoint::EndpointControl& e = p.endpoint();
    ASSERT_TRUE(p.setText(Control::目标音量, "30"));

    // Three seconds from now, in local time.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    FILETIME ft{};
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += 3ull * 10'000'000ull;
    ft = {t.LowPart, t.HighPart};
    SYSTEMTIME at{};
    ::FileTimeToSystemTime(&ft, &at);
    ASSERT_TRUE(p.setText(Control::编辑框_时, std::to_string(at.wHour)));
    ASSERT_TRUE(p.setText(Control::编辑框_分, std::to_string(at.wMinute)));
    ASSERT_TRUE(p.setText(Control::编辑框_秒, std::to_string(at.wSecond)));
    ASSERT_TRUE(p.sync());
    EXPECT_NEAR(e.Level(Device::A), 0.5f, 1e-6) << "nothing changes before the time";

    SYSTEMTIME reached{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            ::GetLocalTime(&reached);
            return std::abs(e.Level(Device::A) - 0.30f) < 1e-6;
        },
        6000ms))
        << "level " << e.Level(Device::A);
    auto secondOfDay = [](const SYSTEMTIME& s) { return (s.wHour * 60 + s.wMinute) * 60 + s.wSecond; };
    const int late = (secondOfDay(reached) - secondOfDay(at) + 86400) % 86400;
    EXPECT_LE(late, 1) << "set " << late << " s after the chosen second";
    EXPECT_TRUE(WaitUntil([&] { return p.text(Control::当前) == "30"; }, 3000ms)) << "the field shows the new volume";
}

// ---------------------------------------------------------------------------------------
// A second start while the program runs.

struct FirstInstance {
    const char* name;
    bool hidden;              // started with a settings file, in the tray
    const wchar_t* secondExe; // the file the second start runs
};
void PrintTo(const FirstInstance& k, std::ostream* os) { *os << k.name; }

class SecondStart : public E2e, public ::testing::WithParamInterface<FirstInstance> {};

TEST_P(SecondStart, IsToldThatAnInstanceRunsAndEnds) {
    Program& first = GetParam().hidden ? StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}})) : Start();
    HWND firstMain = first.mainWindow();
    const bool firstVisible = ::IsWindowVisible(firstMain);
    ASSERT_EQ(firstVisible, !GetParam().hidden);
    ASSERT_TRUE(DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue));

    Program& second = StartBeside(GetParam().secondExe);
    HWND box = second.waitMessageBox();
    ASSERT_NE(box, nullptr) << "the second instance shows no notice";
    ExpectInstanceNotice(box);
    for (HWND w : second.topLevelWindows())
        if (w != box) {
            EXPECT_FALSE(::IsWindowVisible(w)) << "the second instance shows no window of its own";
        }

    ASSERT_TRUE(PressButton(box, IDOK));
    EXPECT_EQ(second.waitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(first.running());
    EXPECT_EQ(::IsWindowVisible(firstMain) != 0, firstVisible) << "the first instance keeps its state";
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue).has_value())
        << "a second instance never writes the autostart value";
}

INSTANTIATE_TEST_SUITE_P(Texts, SecondStart,
                         ::testing::Values(FirstInstance{"Shown", false, L"Kelvaro.exe"},
                                           FirstInstance{"InTheTray", true, L"Kelvaro.exe"},
                                           // The event stops a copy under another name as well.
                                           FirstInstance{"ShownSecondRenamed", false, L"Kelvaro2.exe"}));

}  // namespace
}  // namespace kelvaro::e2e
