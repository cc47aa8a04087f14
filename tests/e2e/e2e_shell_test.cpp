// End-to-end scenarios of the program's shell, against the real Kelvaro.exe under Wine:
// the first and the hidden start, the tray icon and its clicks, the notification area made
// anew, second and simultaneous starts, and the close question.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"
#include "notification_area.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

// The virtual screen is 1920 x 1080: the window's place is ((1920 - 282) / 2, (1080 - 78) / 4).
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr RECT kPlace{819, 250, 819 + kMainWidth, 250 + kMainHeight};

constexpr UINT kTrayIconId = 100;

// ---------------------------------------------------------------------------------------
// Wine's notification area: a "Wine System Tray" window of explorer.exe with one child
// window per icon.

std::vector<HWND> TrayIconWindows() {
    std::vector<HWND> icons;
    HWND tray = WineTrayWindow();
    if (!tray || !::IsWindowVisible(tray)) return icons;
    for (HWND c = ::GetWindow(tray, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (ClassNameOf(c) == L"__winex11_tray_icon" && ::IsWindowVisible(c)) icons.push_back(c);
    return icons;
}

size_t TrayIconCount() { return TrayIconWindows().size(); }

// The pixels of the first tray icon as the screen shows it; empty when no icon is up.
std::vector<COLORREF> FirstTrayIconPixels() {
    std::vector<HWND> icons = TrayIconWindows();
    if (icons.empty()) return {};
    RECT r{};
    ::GetWindowRect(icons.front(), &r);
    HDC screen = ::GetDC(nullptr);
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(::GetPixel(screen, x, y));
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

bool ShowsAPicture(const std::vector<COLORREF>& pixels) {
    for (COLORREF c : pixels)
        if (c != pixels.front()) return true;
    return false;
}

// What a restarted Explorer's new notification area knows of the program's icon: nothing.
bool ForgetTrayIcon(HWND main) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = main;
    nid.uID = kTrayIconId;
    return ::Shell_NotifyIconW(NIM_DELETE, &nid) != FALSE;
}

// The broadcast a new notification area sends to every top-level window.
bool SendTaskbarCreated(HWND main) {
    const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    DWORD_PTR result = 0;
    return message != 0 &&
           ::SendMessageTimeoutW(main, message, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 3000, &result) != 0;
}

// ---------------------------------------------------------------------------------------
// A window of the tests, on a thread of its own with a message loop, to hold the
// foreground so that only the program's own activation can take it away.

LRESULT CALLBACK HolderProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(w, msg, wp, lp);
}

class ForegroundHolder {
public:
    ForegroundHolder() {
        std::atomic<bool> made{false};
        thread_ = std::thread([this, &made] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HolderProc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KelvaroE2eForegroundHolder";
            ::RegisterClassW(&wc);
            window_ = ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"holder", WS_POPUP | WS_VISIBLE, 100,
                                        800, 120, 60, nullptr, nullptr, wc.hInstance, nullptr);
            made = true;
            MSG m;
            while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
        });
        WaitUntil([&] { return made.load(); });
    }
    ~ForegroundHolder() {
        if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }
    // Asked again until it has it: on a busy machine the activation of a window that was shown
    // just before can still arrive after the first request and take the foreground back.
    bool take() {
        return WaitUntil(
            [&] {
                if (::GetForegroundWindow() == window_) return true;
                ::SetForegroundWindow(window_);
                return false;
            },
            2000ms, Ms{20});
    }

private:
    std::thread thread_;
    HWND window_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Every rectangle a window takes until it is gone, polled from another thread as fast as
// it goes: a hidden window that is shrunk step by step before the end shows up here.

class RectWatch {
public:
    explicit RectWatch(HWND w) : window_(w) {
        thread_ = std::thread([this] {
            while (!stop_ && ::IsWindow(window_)) {
                RECT r{};
                if (::GetWindowRect(window_, &r) && ::IsWindow(window_) &&
                    (rects_.empty() || !SameRect(rects_.back(), r)))
                    rects_.push_back(r);
            }
        });
    }
    ~RectWatch() { stop(); }
    const std::vector<RECT>& stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return rects_;
    }

private:
    HWND window_;
    std::atomic<bool> stop_{false};
    std::vector<RECT> rects_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------
// The endpoint sets that one tray event brings about. Every tick (just after each whole
// second) refreshes 当前 and so sets the volume once; the event is sent in the middle of a
// second, and the count counts only if no second began before the program had handled it.

std::optional<uint64_t> SetsCausedBy(Program& p, UINT mouse) {
    auto msIntoSecond = [] {
        SYSTEMTIME t{};
        ::GetSystemTime(&t);
        return static_cast<int>(t.wMilliseconds);
    };
    auto second = [] {
        SYSTEMTIME t{};
        ::GetSystemTime(&t);
        return t.wSecond;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        WaitUntil([&] { int ms = msIntoSecond(); return ms >= 200 && ms < 500; }, 1500ms, 1ms);
        const auto secondBefore = second();
        const uint64_t before = p.endpoint().SetCount();
        if (!p.trayEvent(mouse)) return std::nullopt;
        const uint64_t after = p.endpoint().SetCount();
        if (second() == secondBefore && msIntoSecond() < 950) return after - before;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------

class Shell : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), kScreenWidth);
        ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
        ASSERT_TRUE(SameRect(MainWindowPlace(), kPlace)) << Describe(MainWindowPlace());
        ASSERT_EQ(TrayIconCount(), 0u) << "another program's tray icon is up in this session";
        ASSERT_TRUE(DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue));
    }
};

// ---------------------------------------------------------------------------------------
// Start-up.

struct ExeName {
    const char* what;
    const wchar_t* name;
};
void PrintTo(const ExeName& e, std::ostream* os) { *os << e.what; }

class ShellFirstRun : public Shell, public ::testing::WithParamInterface<ExeName> {};

// An ended program bound the endpoint while it ran, and its controller let go of all of it
// on the way out: no device object alive, no device notification registered.
void ExpectControllerEnded(Program& p) {
    const fake_endpoint::Counters c = p.endpoint().GetCounters();
    EXPECT_GE(c.activate, 1) << "the program never bound the endpoint";
    EXPECT_EQ(c.liveObjects, 0) << "the controller left endpoint objects unreleased";
    EXPECT_EQ(c.registeredCallbacks, 0) << "the controller left its device notification registered";
}

// Any file name starts normally: there is no guard on the executable's name.
TEST_P(ShellFirstRun, ShowsTheRoundedWindowFadingInAndRegistersTheExeAsStarted) {
    LaunchOptions o;
    o.exeName = GetParam().name;
    Program& p = Start(o);
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows the window";
    std::optional<BYTE> firstAlpha = LayeredAlpha(main);
    ASSERT_TRUE(firstAlpha.has_value()) << "the window is layered while it fades in";
    EXPECT_LT(*firstAlpha, 255) << "the window appeared opaque at once";
    ASSERT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; })) << "the fade-in ends opaque";

    ExpectAtItsPlace(main);
    EXPECT_TRUE(ReadWindowFacts(main).exStyle & WS_EX_LAYERED);
    // The region made as 0,0,283,79 (one more than the window each way) reads back so.
    std::optional<RECT> region = RegionBox(main);
    ASSERT_TRUE(region.has_value()) << "the window has a rounded region";
    EXPECT_TRUE(SameRect(*region, RECT{0, 0, kMainWidth, kMainHeight})) << Describe(*region);

    EXPECT_EQ(TrayIconCount(), 0u) << "a first run puts up no tray icon";

    std::string expected = "\"" + ToGbk(p.exePath()) + "\"";
    expected.push_back('\0');  // REG_SZ data with its terminating NUL: text length + 1 bytes
    std::optional<RegistryValue> v = ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
    ASSERT_TRUE(v.has_value()) << "no autostart value";
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v->bytes, expected) << HexBytes(v->bytes);

    // Nothing is saved until a field changes, ticks or not.
    const uint64_t sets = p.endpoint().SetCount();
    ASSERT_TRUE(WaitUntil([&] { return p.endpoint().SetCount() > sets; }, 2500ms)) << "no tick";
    EXPECT_FALSE(FileIsThere(p.settingsPath()));
    ASSERT_TRUE(p.type(Control::编辑框_时, "7"));
    EXPECT_EQ(SettingsBytes({{texts::kKeyHour, "7"}, {texts::kKeyMinute, ""}, {texts::kKeySecond, ""},
                             {texts::kKeyTarget, "100"}}),
              SettingsFileBytes(p).value_or("(no file)"));
}

INSTANTIATE_TEST_SUITE_P(Names, ShellFirstRun,
                         ::testing::Values(ExeName{"Kelvaro", L"Kelvaro.exe"}, ExeName{"Renamed", L"Other.exe"},
                                           // The quotes around the path keep it whole at logon.
                                           ExeName{"RenamedWithASpace", L"Volume Tool.exe"}));

TEST_F(Shell, WithSettingsItStartsInTheTrayWithTheBoundedValues) {
    using namespace texts;
    Program& p = StartWithSettings(
        SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "75"}, {kKeySecond, "61"}, {kKeyTarget, "150"}}));
    HWND main = p.mainWindow();  // ready: the start-up, and with it the loading, is over

    EXPECT_EQ(p.text(Control::编辑框_时), "7");
    EXPECT_EQ(p.text(Control::编辑框_分), "59");
    EXPECT_EQ(p.text(Control::编辑框_秒), "59");
    EXPECT_EQ(p.text(Control::目标音量), "100");
    EXPECT_EQ(SettingsFileBytes(p).value_or("(no file)"),
              SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "59"}, {kKeySecond, "59"}, {kKeyTarget, "100"}}));

    WindowFacts f = ReadWindowFacts(main);
    EXPECT_FALSE(f.visible);
    EXPECT_FALSE(f.iconic);
    EXPECT_FALSE(f.alpha.has_value()) << "no fade-in without showing";
    ASSERT_TRUE(f.regionBox.has_value()) << "the rounded region is given at every start";
    EXPECT_TRUE(SameRect(*f.regionBox, RECT{0, 0, kMainWidth, kMainHeight})) << Describe(*f.regionBox);
    EXPECT_EQ(TrayIconCount(), 1u);
    EXPECT_TRUE(ShowsAPicture(FirstTrayIconPixels())) << "the tray icon shows no picture";
    EXPECT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue).has_value())
        << "a hidden start registers for autostart too";
}

// ---------------------------------------------------------------------------------------
// The tray icon's clicks.

TEST_F(Shell, TrayClicksToggleTheWindowAndEachKindRestoresOnce) {
    Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}));
    HWND main = p.mainWindow();
    ASSERT_FALSE(::IsWindowVisible(main));

    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    ExpectAtItsPlace(main);
    std::optional<BYTE> alpha = LayeredAlpha(main);
    ASSERT_TRUE(alpha.has_value()) << "the window comes back fading in";
    EXPECT_LT(*alpha, 255);
    EXPECT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; })) << "the fade-in ends opaque";

    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main)) << "a tray click hides without minimizing";

    ExpectTraySteps(p, main,
                    {
                        {"a mouse move over the icon", WM_MOUSEMOVE, false},
                        {"a left press", WM_LBUTTONDOWN, false},
                        {"a right press", WM_RBUTTONDOWN, false},
                        {"a double-click shows", WM_LBUTTONDBLCLK, true},
                        {"a mouse move leaves it shown", WM_MOUSEMOVE, true},
                        {"a left press leaves it shown", WM_LBUTTONDOWN, true},
                        {"a double-click hides", WM_LBUTTONDBLCLK, false},
                        {"a right click shows", WM_RBUTTONUP, true},
                        {"the context menu key hides", WM_CONTEXTMENU, false},
                        {"the context menu key shows", WM_CONTEXTMENU, true},
                        {"a right click hides", WM_RBUTTONUP, false},
                    },
                    [] { EXPECT_EQ(TrayIconCount(), 1u) << "one icon, changed in place"; });
    if (HasFatalFailure()) return;

    // A restore refreshes 当前, which sets the volume; run twice, it would set it once more.
    // Every kind, the double-click too, brings about the same sets from the same hidden state.
    struct Kind {
        const char* what;
        UINT mouse;
    };
    const Kind kinds[] = {{"left click", WM_LBUTTONUP},
                          {"double-click", WM_LBUTTONDBLCLK},
                          {"right click", WM_RBUTTONUP},
                          {"context menu key", WM_CONTEXTMENU}};
    std::vector<std::pair<const char*, uint64_t>> counts;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(::IsWindowVisible(main));
        std::optional<uint64_t> sets = SetsCausedBy(p, k.mouse);
        ASSERT_TRUE(sets.has_value()) << "no second free of ticks to measure in";
        ASSERT_TRUE(::IsWindowVisible(main));
        EXPECT_GE(*sets, 1u) << "the restore refreshes the current volume";
        counts.emplace_back(k.what, *sets);
        ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    }
    for (const auto& [what, sets] : counts)
        EXPECT_EQ(sets, counts[1].second) << what << " against the double-click";
}

TEST_F(Shell, MinimizeButtonSendsTheWindowToTheTrayAndAClickBringsItBackRestored) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; }));

    ASSERT_TRUE(p.click(Control::最小化));
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_TRUE(::IsIconic(main)) << "the minimize button minimizes, then hides";
    EXPECT_EQ(TrayIconCount(), 1u);

    // Out of the minimized state every kind of click toggles as from a plain hide.
    ExpectTraySteps(p, main,
                    {
                        {"a left click restores", WM_LBUTTONUP, true},
                        {"a left click hides", WM_LBUTTONUP, false},
                        {"a mouse move is no event", WM_MOUSEMOVE, false},
                        {"a left press is no event", WM_LBUTTONDOWN, false},
                        {"a right click restores", WM_RBUTTONUP, true},
                        {"the context menu key hides", WM_CONTEXTMENU, false},
                        {"a double-click restores", WM_LBUTTONDBLCLK, true},
                    },
                    [] { EXPECT_EQ(TrayIconCount(), 1u) << "the icon stays up while the window is shown"; });
    if (HasFatalFailure()) return;

    // Minimized once more with the icon up: the icon is changed, not added a second time.
    ASSERT_TRUE(p.click(Control::最小化));
    EXPECT_TRUE(::IsIconic(main));
    EXPECT_EQ(TrayIconCount(), 1u);
    ASSERT_TRUE(p.trayEvent(WM_RBUTTONUP));
    ExpectAtItsPlace(main);
}

// ---------------------------------------------------------------------------------------
// A new notification area (Explorer restarted) broadcasts "TaskbarCreated".

TEST_F(Shell, TaskbarCreatedPutsAShownTrayIconBack) {
    Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}));
    HWND main = p.mainWindow();
    ASSERT_EQ(TrayIconCount(), 1u);
    const std::vector<COLORREF> picture = FirstTrayIconPixels();
    ASSERT_TRUE(ShowsAPicture(picture));

    // While the area still knows the icon, the message adds no second one.
    ASSERT_TRUE(SendTaskbarCreated(main));
    ASSERT_TRUE(p.sync());
    EXPECT_EQ(TrayIconCount(), 1u);

    ASSERT_TRUE(ForgetTrayIcon(main));
    ASSERT_TRUE(WaitUntil([] { return TrayIconCount() == 0; })) << "the icon could not be taken away";
    ASSERT_TRUE(SendTaskbarCreated(main));
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 1; })) << "the icon was not put back";
    EXPECT_TRUE(WaitUntil([&] { return FirstTrayIconPixels() == picture; })) << "another picture came back";

    // It is the program's working icon: its clicks still reach the window.
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    ExpectAtItsPlace(main);
    EXPECT_EQ(TrayIconCount(), 1u);
}

TEST_F(Shell, TaskbarCreatedAddsNoIconWhenNoneIsShown) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
    ASSERT_TRUE(SendTaskbarCreated(main));
    ASSERT_TRUE(p.sync());
    EXPECT_EQ(TrayIconCount(), 0u);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_TRUE(p.running());
}

// At logon the shell's notification area may not be ready when the program starts: it refuses
// the icon. A hidden start must still end with the icon up, its only way back to the window.
TEST_F(Shell, AHiddenStartWhoseIconTheShellRefusesPutsItUpOnceTheShellTakesIt) {
    StandInNotificationArea area(3);
    ASSERT_TRUE(area.made());
    Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}));
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return area.refused() == 3; }, 5s))
        << "the program asked " << area.refused() << " times and gave up";
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 1; }, 5s)) << "the icon never came up";
    EXPECT_GE(area.handedOn(), 1);
    EXPECT_FALSE(::IsWindowVisible(main));

    // Up once, it is not offered again.
    const int offers = area.refused() + area.handedOn();
    const uint64_t sets = p.endpoint().SetCount();
    ASSERT_TRUE(WaitUntil([&] { return p.endpoint().SetCount() >= sets + 2; }, 3500ms)) << "no ticks";
    EXPECT_EQ(area.refused() + area.handedOn(), offers);
    EXPECT_EQ(TrayIconCount(), 1u);

    // And it still works: a click shows the window.
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
}

// ---------------------------------------------------------------------------------------
// Second starts.

struct SecondStartCase {
    const char* what;
    bool firstHidden;           // the first instance started with settings, in the tray
    const wchar_t* secondExe;   // the second start's file name
    bool firstComesForward;     // the second brings the first instance's window forward
};
void PrintTo(const SecondStartCase& c, std::ostream* os) { *os << c.what; }

class ShellSecondStart : public Shell, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(ShellSecondStart, IsToldAnInstanceRunsAndEndsWithoutShowingItsWindow) {
    const SecondStartCase& c = GetParam();
    Program& first = c.firstHidden ? StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}})) : Start();
    HWND firstMain = first.mainWindow();
    if (!c.firstHidden) {
        ASSERT_TRUE(WaitUntil([&] { return LayeredAlpha(firstMain) == BYTE{255}; }));
    }
    ASSERT_EQ(::IsWindowVisible(firstMain) != 0, !c.firstHidden);
    ASSERT_TRUE(DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue));
    ForegroundHolder holder;
    const std::optional<std::string> fileBefore = ReadFileBytes(first.settingsPath());

    Program& second = StartBeside(c.secondExe);
    bool secondShowedAWindow = false;
    auto watchSecond = [&] {
        for (HWND w : second.topLevelWindows())
            if (::IsWindowVisible(w) && ClassNameOf(w) != L"#32770") secondShowedAWindow = true;
    };
    HWND box = nullptr;
    WaitUntil(
        [&] {
            watchSecond();
            box = FindMessageBox(second.pid());
            return (box && ::IsWindowVisible(box)) || !second.running();
        },
        kDefaultWait, Ms{1});
    ASSERT_NE(box, nullptr) << "the second start shows no notice";
    ExpectInstanceNotice(box);
    for (HWND w : second.topLevelWindows())
        if (w != box) {
            EXPECT_FALSE(::IsWindowVisible(w)) << "the second start shows a window beside its notice";
        }

    // The notice had the foreground; the tests take it, so that only the program's
    // activation can hand it to the first instance.
    ASSERT_TRUE(holder.take());
    ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDOK); }));
    WaitUntil([&] { watchSecond(); return !second.running(); }, kDefaultWait, Ms{1});
    EXPECT_EQ(second.waitExit(0ms), std::optional<DWORD>(0));
    EXPECT_FALSE(secondShowedAWindow) << "the second start showed a window of its own";
    ExpectControllerEnded(second);

    EXPECT_TRUE(first.running());
    EXPECT_TRUE(InstanceEventExists()) << "the first instance holds the event as before";
    EXPECT_EQ(::IsWindowVisible(firstMain) != 0, !c.firstHidden) << "the first instance keeps its state";
    if (c.firstComesForward) {
        // The activation reaches the screen's focus a moment later on a busy machine.
        EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == firstMain; }, 1000ms))
            << "the first instance's window was not brought forward: " << ::GetForegroundWindow();
    } else {
        // Neither instance takes the foreground. (Where it goes when the notice closes is the
        // system's: under load Wine's X focus sometimes falls back to the desktop.)
        HWND foreground = ::GetForegroundWindow();
        DWORD owner = 0;
        ::GetWindowThreadProcessId(foreground, &owner);
        EXPECT_TRUE(owner != first.pid() && owner != second.pid())
            << "a window of the program took the foreground: " << foreground;
    }
    if (c.firstHidden) {
        EXPECT_EQ(TrayIconCount(), 1u) << "the first instance stays in the tray";
    }
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue).has_value())
        << "a second start never writes the autostart value";
    EXPECT_EQ(ReadFileBytes(first.settingsPath()), fileBefore)
        << "a second start never writes the settings file, nor its record of the runs";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ShellSecondStart,
    ::testing::Values(SecondStartCase{"FirstShown", false, L"Kelvaro.exe", true},
                      SecondStartCase{"FirstInTheTray", true, L"Kelvaro.exe", false},
                      // The event stops a renamed copy too, and its activation finds the first
                      // instance's window by its class, whatever the exe's name.
                      SecondStartCase{"RenamedCopy", false, L"Other.exe", true},
                      SecondStartCase{"RenamedCopyFirstInTheTray", true, L"Other.exe", false}));

// An instance started as administrator holds an event whose access list lets a normal
// start neither open nor create it: that start is a second one all the same. Here the test
// holds the event, with an access list that grants nothing to anyone.
TEST_F(Shell, AnEventItMayNotOpenMeansAnotherInstanceRuns) {
    ACL acl{};
    ASSERT_TRUE(::InitializeAcl(&acl, sizeof acl, ACL_REVISION));
    SECURITY_DESCRIPTOR sd{};
    ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE));
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    win::ScopedHandle event(::CreateEventA(&sa, FALSE, FALSE, "d3xkgd"));
    ASSERT_TRUE(event);
    ASSERT_EQ(::GetLastError(), DWORD{ERROR_SUCCESS}) << "the event existed before the test made it";
    win::ScopedHandle probe(::OpenEventA(EVENT_ALL_ACCESS, FALSE, "d3xkgd"));
    ASSERT_FALSE(probe) << "the access list does not keep others out";
    ASSERT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});

    Program& p = Start();
    HWND box = p.waitMessageBox();
    ASSERT_NE(box, nullptr) << "no notice; the start " << (p.running() ? "runs on" : "ended");
    ExpectInstanceNotice(box);
    for (HWND w : p.topLevelWindows())
        EXPECT_FALSE(::IsWindowVisible(w) && w != box) << "the start shows a window of its own";
    ASSERT_TRUE(PressButton(box, IDOK));
    EXPECT_EQ(p.waitExit(), std::optional<DWORD>(0));
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue).has_value())
        << "a second start never writes the autostart value";
}

// Twenty starts, one after another as fast as processes can be made, all in one folder.
TEST_F(Shell, TwentySimultaneousStartsLeaveExactlyOneRunning) {
    constexpr int kStarts = 20;
    PrepareRunDirectory(RunName());
    std::vector<Program*> starts;
    for (int i = 0; i < kStarts; ++i) starts.push_back(&StartBeside());

    // Answer every notice that appears, each process's once, until one process is left.
    std::vector<int> noticesAnswered(kStarts, 0);
    std::string wrongTitles;
    const bool settled = WaitUntil(
        [&] {
            int running = 0;
            for (int i = 0; i < kStarts; ++i) {
                if (!starts[i]->running()) continue;
                ++running;
                HWND box = FindMessageBox(starts[i]->pid());
                if (!box || !::IsWindowVisible(box) || ::GetDlgItem(box, IDOK) == nullptr) continue;
                std::string title = ReadMessageBox(box).title;
                if (PressButton(box, IDOK)) {
                    ++noticesAnswered[i];
                    if (title != texts::kInstanceTitle) wrongTitles += "[" + HexBytes(title) + "] ";
                }
            }
            return running <= 1;
        },
        60000ms, Ms{10});
    ASSERT_TRUE(settled) << "more than one start still runs after a minute";

    int survivors = 0;
    for (int i = 0; i < kStarts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        if (starts[i]->running()) {
            ++survivors;
            EXPECT_EQ(noticesAnswered[i], 0) << "the instance that runs on was told another one runs";
            HWND main = starts[i]->mainWindow();
            EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows its window";
        } else {
            EXPECT_EQ(starts[i]->waitExit(0ms), std::optional<DWORD>(0));
            EXPECT_EQ(noticesAnswered[i], 1) << "each refused start shows its notice once";
        }
    }
    EXPECT_EQ(survivors, 1);
    EXPECT_EQ(wrongTitles, "") << "notices with another title";
    EXPECT_TRUE(InstanceEventExists());
}

// ---------------------------------------------------------------------------------------
// The close question.

struct CloseCase {
    const char* what;
    bool withSettings;  // started hidden with its tray icon up, brought out by a tray click
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

class ShellClose : public Shell, public ::testing::WithParamInterface<CloseCase> {
protected:
    // The program started and its window on screen, opaque.
    std::pair<Program*, HWND> StartShown() {
        Program& p = GetParam().withSettings ? StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}})) : Start();
        HWND main = p.mainWindow();
        if (GetParam().withSettings) p.trayEvent(WM_LBUTTONUP);
        WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; });
        return {&p, main};
    }
};

TEST_P(ShellClose, YesEndsTheProgramAndLeavesNothingBehind) {
    auto [p, main] = StartShown();
    ASSERT_TRUE(::IsWindowVisible(main));
    ASSERT_EQ(TrayIconCount(), GetParam().withSettings ? 1u : 0u);
    const RECT mainRect = ReadWindowFacts(main).rect;

    ASSERT_TRUE(p->click(Control::关闭));
    HWND box = p->waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after a click on the close button";
    ExpectCloseQuestion(box, main, mainRect);

    RectWatch watch(main);
    ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDYES); }));
    EXPECT_EQ(p->waitExit(), std::optional<DWORD>(0));
    // The hidden window is not collapsed step by step before the end.
    size_t moves = 0;
    std::string first;
    for (const RECT& r : watch.stop())
        if (!SameRect(r, mainRect) && moves++ < 3) first += Describe(r) + " ";
    EXPECT_EQ(moves, 0u) << "the window was moved or sized on its way out, first to " << first;

    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 0; })) << "a tray icon outlived the program";
    EXPECT_FALSE(InstanceEventExists()) << "the instance event outlived the program";
    ExpectControllerEnded(*p);
}

TEST_P(ShellClose, NoKeepsItRunningHiddenAndReachableFromTheTrayAndALaterYesEndsIt) {
    auto [p, main] = StartShown();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("question " + std::to_string(round));
        ASSERT_TRUE(::IsWindowVisible(main));
        const RECT mainRect = ReadWindowFacts(main).rect;
        ASSERT_TRUE(SameRect(mainRect, kPlace)) << Describe(mainRect);

        ASSERT_TRUE(p->click(Control::关闭));
        HWND box = p->waitMessageBox();
        ASSERT_NE(box, nullptr) << "no question after a click on the close button";
        ExpectCloseQuestion(box, main, mainRect);
        ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDNO); }));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
        ASSERT_TRUE(p->sync());

        EXPECT_TRUE(p->running());
        EXPECT_FALSE(::IsWindowVisible(main));
        EXPECT_FALSE(::IsIconic(main)) << "No minimized the hidden window";
        EXPECT_EQ(TrayIconCount(), 1u) << "the program runs on without a way back to its window";

        ASSERT_TRUE(p->trayEvent(WM_LBUTTONUP));
        ExpectAtItsPlace(main);
        EXPECT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; }));
    }
    EXPECT_TRUE(InstanceEventExists());

    // Asked once more after the Noes, Yes ends the program and takes its icon away.
    ASSERT_TRUE(p->click(Control::关闭));
    HWND box = p->waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after the Noes";
    ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDYES); }));
    EXPECT_EQ(p->waitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([] { return TrayIconCount() == 0; })) << "a tray icon outlived the program";
}

// The shown message boxes of the program.
std::vector<HWND> ShownBoxes(Program& p) {
    std::vector<HWND> boxes;
    for (HWND w : p.topLevelWindows())
        if (ClassNameOf(w) == L"#32770" && ::IsWindowVisible(w)) boxes.push_back(w);
    return boxes;
}

// While the question is up, a click on the tray icon and a posted WM_CLOSE ask nothing more
// and leave the window hidden behind the question; after No the window is hidden, never
// minimized (it would have no taskbar button), and a click on the tray icon shows it.
TEST_P(ShellClose, ATrayClickAndAnotherCloseWhileAskingLeaveOneQuestionAndNoMinimizedWindow) {
    auto [p, main] = StartShown();
    ASSERT_TRUE(p->click(Control::关闭));
    HWND box = p->waitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after a click on the close button";

    ASSERT_TRUE(p->trayEvent(WM_LBUTTONUP));
    ASSERT_TRUE(::PostMessageW(main, WM_CLOSE, 0, 0));
    ASSERT_TRUE(p->sync());
    EXPECT_EQ(ShownBoxes(*p), std::vector<HWND>{box}) << "not the one question";
    EXPECT_FALSE(::IsWindowVisible(main)) << "the tray click brought the window out from behind the question";

    // No, to each question there is.
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND b : ShownBoxes(*p)) PressButton(b, IDNO);
        return ShownBoxes(*p).empty();
    }));
    ASSERT_TRUE(p->sync());
    EXPECT_TRUE(p->running());
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main)) << "No left a minimized window";
    EXPECT_EQ(TrayIconCount(), 1u) << "no way back to the window";

    ASSERT_TRUE(p->trayEvent(WM_LBUTTONUP));
    ExpectAtItsPlace(main);
    EXPECT_FALSE(::IsIconic(main));
}

INSTANTIATE_TEST_SUITE_P(Starts, ShellClose,
                         ::testing::Values(CloseCase{"FirstRun", false}, CloseCase{"FromTheTray", true}));

}  // namespace
}  // namespace kelvaro::e2e
