// End-to-end tests: the real Kelvaro.exe under Wine, driven from this process.
// Suites named Texts* (and the code page probe) also run under a Chinese ANSI code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

// A settings file as the profile functions write it: section 配置, one key per line, CRLF.
std::string SettingsFile(const std::vector<std::pair<const char*, std::string>>& entries) {
    std::string out = std::string("[") + texts::kSection + "]\r\n";
    for (const auto& [key, value] : entries) out += std::string(key) + "=" + value + "\r\n";
    return out;
}

std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

class E2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstanceEventExists())
            << "an instance of the program already runs in this session; every test would be a second instance";
    }
    void TearDown() override {
        program_.reset();
        // Every start writes the autostart value; it must not outlive the test, or the
        // prefix would start the program by itself at its next session.
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
    }

    Program& Start(LaunchOptions options = {}) {
        if (options.runName.empty()) options.runName = RunNameFrom(CurrentTestName());
        program_ = std::make_unique<Program>(options);
        return *program_;
    }
    Program& StartWithSettings(std::string settings) {
        LaunchOptions o;
        o.settings = std::move(settings);
        return Start(o);
    }

    std::unique_ptr<Program> program_;
};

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
                     ? StartWithSettings(SettingsFile({{texts::kKeyHour, "7"}}))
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
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(f.rect.left, (sw - kMainWidth) / 2);
    EXPECT_EQ(f.rect.top, (sh - kMainHeight) / 4);
    EXPECT_EQ(f.width(), kMainWidth);
    EXPECT_EQ(f.height(), kMainHeight);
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
    Program& p = StartWithSettings(SettingsFile({{texts::kKeyHour, "7"}}));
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
    // Started from one folder and then from another, the value names the latest place.
    for (const wchar_t* folder : {L"Autostart-first", L"Autostart-moved"}) {
        LaunchOptions o;
        o.runName = folder;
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
        program_.reset();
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
        ASSERT_TRUE(p.clear(c.control));
        ASSERT_EQ(p.text(c.control), "");
        ASSERT_TRUE(p.type(c.control, c.typed));
        auto t = p.text(c.control).value_or("?");
        EXPECT_EQ(t, c.shown) << HexBytes(t);
    }
}

TEST_F(Texts, SettingsFromTheFileFillTheFields) {
    Program& p = StartWithSettings(SettingsFile({{texts::kKeyHour, "7"},
                                                 {texts::kKeyMinute, "30"},
                                                 {texts::kKeySecond, "0"},
                                                 {texts::kKeyTarget, "20"}}));
    p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return p.text(Control::目标音量) == "20"; }))
        << "target field: " << p.text(Control::目标音量).value_or("?");
    EXPECT_EQ(p.text(Control::编辑框_时), "7");
    EXPECT_EQ(p.text(Control::编辑框_分), "30");
    EXPECT_EQ(p.text(Control::编辑框_秒), "0");
}

}  // namespace
}  // namespace kelvaro::e2e
