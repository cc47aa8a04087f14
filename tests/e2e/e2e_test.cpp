// End-to-end: the program's texts and the GBK byte counting of its fields, against the real
// Kelvaro.exe under Wine. Everything here runs under the system's code page 1252 and once more
// under a Chinese ANSI code page (936), with the probes that tell the two runs apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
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

}  // namespace
}  // namespace kelvaro::e2e
