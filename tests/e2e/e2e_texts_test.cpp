// End-to-end: the program's texts and the GBK byte counting of its fields, against the real
// Kelvaro.exe under Wine. The Texts cases and the code page probe run under code page 1252 and
// once more under a Chinese ANSI code page (936); the platform probe tells the prefixes apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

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

class Texts : public ProgramTest {};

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
        {Control::关闭, texts::kCaptionClose},     {Control::最小化, texts::kCaptionMinimize},
        {Control::HomepageButton, texts::kCaptionHelp},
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

}  // namespace
}  // namespace kelvaro::e2e
