// The single-instance guard's pieces in this process: the MD5 of a text, the event guard with
// its omitted and given parameters, finding a process by its exe name and a window of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/single_instance.h"
#include "text/codepage.h"
#include "app/app_context.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"

namespace kelvaro {
namespace {

struct Md5Case {
    const char* text;
    std::optional<bool> upper;
    std::optional<bool> sixteen;
    const char* digest;
};

TEST(HashTextMd5, GivesTheDigestAsHexInTheAskedForm) {
    const Md5Case cases[] = {
        {"abc", std::nullopt, std::nullopt, "900150983cd24fb0d6963f7d28e17f72"},
        {"abc", false, false, "900150983cd24fb0d6963f7d28e17f72"},
        {"abc", true, std::nullopt, "900150983CD24FB0D6963F7D28E17F72"},
        {"abc", std::nullopt, true, "3cd24fb0d6963f7d"},  // the middle 16, from the ninth digit
        {"abc", true, true, "3CD24FB0D6963F7D"},
        {"", std::nullopt, std::nullopt, "d41d8cd98f00b204e9800998ecf8427e"},
        {"\xCA\xB1", std::nullopt, std::nullopt, "6965d697631a9debce086925795aef50"},  // 时 as GBK bytes
    };
    for (const Md5Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashTextMd5(c.text, c.upper, c.sixteen), c.digest);
    }
}

// The guard ends a second instance through the context's exit routine; here it only counts.
int g_exits = 0;
uint32_t g_lastExitCode = 99;
void RecordExit(uint32_t code) {
    ++g_exits;
    g_lastExitCode = code;
}
int g_routineCalls = 0;
void Routine() { ++g_routineCalls; }

class Guard : public ::testing::Test {
protected:
    void SetUp() override {
        g_exits = 0;
        g_lastExitCode = 99;
        g_routineCalls = 0;
    }
    // A name no other test process uses.
    static std::string UniqueName(const char* what) {
        return std::string("kelvaro-test-") + what + "-" + std::to_string(::GetCurrentProcessId());
    }

    ui::MainWindow window_;
    VolumeController volume_;
    ui::TrayIcon tray_;
    AppContext app_{window_, volume_, tray_, L"", L"win_single_instance.exe", &RecordExit};
};

TEST_F(Guard, TheFirstCallRunsOnAndALaterOneEndsTheProgram) {
    std::string name = UniqueName("guard");
    EnsureSingleInstance(app_, name, {});
    EXPECT_EQ(g_exits, 0) << "the first instance was ended";

    SingleInstanceOptions options;
    options.routine = &Routine;
    EnsureSingleInstance(app_, name, options);  // no message: the flag is omitted
    EXPECT_EQ(g_exits, 1);
    EXPECT_EQ(g_lastExitCode, 0u);
    EXPECT_EQ(g_routineCalls, 1) << "the routine is called when another instance runs";
    EXPECT_EQ(name, UniqueName("guard")) << "a given name is left as it is";
}

TEST_F(Guard, AnEmptyNameBecomesTheDigestOfTheDefaultText) {
    std::string name;
    EnsureSingleInstance(app_, name, {});
    EXPECT_EQ(g_exits, 0);
    // The MD5 of the GBK bytes of 你懒得输入，我就写死，略略, lower case.
    EXPECT_EQ(name, "917b41c1b5ace220c8b4dcacd5857727") << "the caller's variable receives the replacement";
    // Every instance agrees on that one event.
    std::string again;
    EnsureSingleInstance(app_, again, {});
    EXPECT_EQ(again, name);
    EXPECT_EQ(g_exits, 1) << "the second call found the event the first one made";
}

std::string OwnExeName() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return FromUtf16(p.substr(p.find_last_of(L'\\') + 1));
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(FindProcessByExeName, MatchesTheWholeNameIgnoringCaseUnlessAskedNotTo) {
    const std::string own = OwnExeName();
    ASSERT_NE(own, Upper(own));
    const DWORD self = ::GetCurrentProcessId();
    EXPECT_EQ(FindProcessByExeName(own), self);
    EXPECT_EQ(FindProcessByExeName(Upper(own)), self);
    EXPECT_EQ(FindProcessByExeName(own, true), self);
    EXPECT_EQ(FindProcessByExeName(Upper(own), true), 0u);
    EXPECT_EQ(FindProcessByExeName(own.substr(1)), 0u) << "a part of the name is no match";
    EXPECT_EQ(FindProcessByExeName("no-such-kelvaro-process.exe"), 0u);
    EXPECT_EQ(FindMainWindowOfExe("no-such-kelvaro-process.exe"), reinterpret_cast<HWND>(-1));
}

// A plain top-level window of this process with a Chinese caption.
class ProbeWindow {
public:
    explicit ProbeWindow(bool visible) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvaroProbeWindow";
        ::RegisterClassW(&wc);
        hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"Kelvaro probe \u65F6\u949F",
                                  WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 10, 10, 200, 100,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~ProbeWindow() { ::DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

TEST(WindowTexts, CaptionIsGbkWhateverTheCodePageAndClassNameAsRegistered) {
    ProbeWindow probe(false);
    ASSERT_NE(probe.get(), nullptr);
    EXPECT_EQ(WindowCaption(probe.get()), "Kelvaro probe \xCA\xB1\xD6\xD3");  // 时钟 in GBK
    EXPECT_EQ(WindowClassName(probe.get()), "KelvaroProbeWindow");
}

TEST(FindProcessWindow, FindsAVisibleTopLevelWindowOfTheProcessByItsFilters) {
    ProbeWindow shown(true);
    ASSERT_NE(shown.get(), nullptr);
    const DWORD self = ::GetCurrentProcessId();
    EXPECT_EQ(FindProcessWindow(self, std::string_view("probe"), std::nullopt, 1000), shown.get());
    EXPECT_EQ(FindProcessWindow(self, std::string_view("probe \xCA\xB1"), std::string_view("ProbeWin"), 1000),
              shown.get());
    EXPECT_EQ(FindProcessWindow(self, std::string_view("Probe"), std::nullopt, 1000), nullptr)
        << "containment is case-sensitive";
    EXPECT_EQ(FindProcessWindow(self, std::nullopt, std::string_view("Other"), 1000), nullptr);
    EXPECT_EQ(FindProcessWindow(self, std::string_view("probe"), std::nullopt, 0), nullptr)
        << "a time limit of 0 ends the search before it looks";
    EXPECT_EQ(FindProcessWindow(self + 4, std::string_view("probe"), std::nullopt, 1000), nullptr);
}

TEST(FindProcessWindow, SkipsHiddenWindowsUnlessAskedNotTo) {
    ProbeWindow hidden(false);
    ASSERT_NE(hidden.get(), nullptr);
    const DWORD self = ::GetCurrentProcessId();
    EXPECT_EQ(FindProcessWindow(self, std::string_view("probe"), std::nullopt, 1000), nullptr);
    EXPECT_EQ(FindProcessWindow(self, std::string_view("probe"), std::nullopt, 1000, false), hidden.get());
}

}  // namespace
}  // namespace kelvaro
