// Where the main window is put when it appears, and its fade-in, on real windows.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/placement.h"
#include "ui/main_window.h"
#include "ui/window_alpha.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using wintest::PumpFor;
using wintest::PumpUntil;
using wintest::TestWindow;

// The alpha of a layered window, or -1 when it has none.
int AlphaOf(HWND h) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!::GetLayeredWindowAttributes(h, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

bool Layered(HWND h) { return (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

int ThreadsOfThisProcess() {
    win::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++n;
    return n;
}

// The alphas seen while the GUI thread runs its message loop, until the window is opaque.
struct FadeWatch {
    std::vector<int> alphas;
    ULONGLONG msToOpaque = 0;
    bool opaque = false;
};
FadeWatch WatchFade(HWND h, DWORD limitMs) {
    FadeWatch watch;
    const ULONGLONG start = ::GetTickCount64();
    watch.opaque = PumpUntil(
        [&] {
            const int a = AlphaOf(h);
            if (watch.alphas.empty() || watch.alphas.back() != a) watch.alphas.push_back(a);
            return a == 255;
        },
        limitMs);
    watch.msToOpaque = ::GetTickCount64() - start;
    return watch;
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920);
        ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
        w_ = std::make_unique<TestWindow>();
        ASSERT_TRUE(w_->created);
        baselineThreads_ = ThreadsOfThisProcess();
    }
    // A fade starts no thread, and none outlives it.
    void ExpectNoFadeThreadsLeft() {
        const bool gone = PumpUntil([&] { return ThreadsOfThisProcess() <= baselineThreads_; }, 1000);
        EXPECT_TRUE(gone) << ThreadsOfThisProcess() << " threads, " << baselineThreads_ << " before the fade";
        PumpFor(100);
        EXPECT_LE(ThreadsOfThisProcess(), baselineThreads_);
    }
    HWND hwnd() { return w_->window.Handle(); }

    std::unique_ptr<TestWindow> w_;
    int baselineThreads_ = 0;
};

TEST_F(Placement, CentreWindowPutsItMidWidthAndAQuarterDown) {
    struct Case {
        int width, height;
        int left, top;
    };
    const Case cases[] = {
        {282, 78, 819, 250},    // (1920-282)/2, (1080-78)/4 = 250.5
        {1920, 78, 0, 250},     // as wide as the screen
        {1923, 1085, -1, -1},   // larger: -1.5 and -1.25 truncate toward zero
        {1000, 100, 460, 245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ::SetWindowPos(hwnd(), nullptr, 50, 50, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(w_->window.Width(), c.width);
        ASSERT_EQ(w_->window.Height(), c.height);
        CentreWindow(w_->window);
        EXPECT_EQ(w_->window.Left(), c.left);
        EXPECT_EQ(w_->window.Top(), c.top);
        EXPECT_EQ(w_->window.Width(), c.width) << "size kept";
        EXPECT_EQ(w_->window.Height(), c.height);
    }
}

// The first start and a click on the tray icon show the hidden window so: at its place, fading
// in from almost transparent.
TEST_F(Placement, ShowFromHiddenShowsTheWindowAtItsPlaceFadingIn) {
    ::SetWindowPos(hwnd(), nullptr, 5, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_FALSE(::IsWindowVisible(hwnd()));
    ShowFromHidden(w_->window);
    EXPECT_TRUE(::IsWindowVisible(hwnd()));
    EXPECT_EQ(w_->window.Left(), (1920 - w_->window.Width()) / 2);
    EXPECT_EQ(w_->window.Top(), (1080 - w_->window.Height()) / 4);
    const int alpha = AlphaOf(hwnd());
    EXPECT_GE(alpha, 2) << "shown without a fade";
    EXPECT_LE(alpha, 12) << "shown opaque, not fading in from 2";
    EXPECT_TRUE(WatchFade(hwnd(), 2000).opaque);
    ExpectNoFadeThreadsLeft();
}

TEST_F(Placement, FadeRisesFromTwoToOpaque) {
    ASSERT_FALSE(Layered(hwnd()));
    FadeInWindow(w_->window);
    EXPECT_TRUE(Layered(hwnd()));
    const int first = AlphaOf(hwnd());
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 12) << "the fade starts at 2";
    const FadeWatch watch = WatchFade(hwnd(), 2000);
    ASSERT_TRUE(watch.opaque) << "alpha " << AlphaOf(hwnd()) << " after 2 s";
    ASSERT_GE(watch.alphas.size(), 3u) << "seen rising in steps";
    for (size_t i = 1; i < watch.alphas.size(); ++i) EXPECT_GT(watch.alphas[i], watch.alphas[i - 1]);
    for (const int a : watch.alphas) {
        if (a != 255) {
            EXPECT_EQ((a - 2) % 5, 0) << a << " is no alpha of a fade by 5 from 2";
        }
    }
    EXPECT_GE(watch.msToOpaque, 300u) << "about half a second, not at once";
    ExpectNoFadeThreadsLeft();
    EXPECT_EQ(AlphaOf(hwnd()), 255);
    EXPECT_TRUE(Layered(hwnd())) << "the window stays layered";
}

TEST_F(Placement, SecondFadeDuringAFadeRestartsFromTwoAndBothEndOpaque) {
    FadeInWindow(w_->window);
    // Far enough on that a restart from 2 shows.
    PumpUntil([&] { return AlphaOf(hwnd()) >= 40; }, 1000);
    const int midway = AlphaOf(hwnd());
    ASSERT_GE(midway, 40);
    ASSERT_LT(midway, 255) << "the first fade should still be running";
    FadeInWindow(w_->window);
    const FadeWatch watch = WatchFade(hwnd(), 2000);
    ASSERT_TRUE(watch.opaque);
    std::string seen;
    for (const int a : watch.alphas) seen += std::to_string(a) + " ";
    // The alpha the first fade had reached may still be seen once, but from then on the fade
    // goes on from the restart.
    bool restarted = false;
    for (size_t i = 1; i < watch.alphas.size(); ++i) restarted = restarted || watch.alphas[i] < midway;
    EXPECT_TRUE(restarted) << "alphas after the second fade began: " << seen << "(midway " << midway << ")";
    ExpectNoFadeThreadsLeft();
    PumpFor(100);
    EXPECT_EQ(AlphaOf(hwnd()), 255) << "no chain went on after the end";
}

TEST_F(Placement, LaterFadeStartsAgainFromTwo) {
    FadeInWindow(w_->window);
    ASSERT_TRUE(WatchFade(hwnd(), 2000).opaque);
    ExpectNoFadeThreadsLeft();
    ASSERT_TRUE(Layered(hwnd()));
    FadeInWindow(w_->window);
    const int restart = AlphaOf(hwnd());
    EXPECT_GE(restart, 2);
    EXPECT_LE(restart, 12) << "starts again from 2";
    const FadeWatch watch = WatchFade(hwnd(), 2000);
    EXPECT_TRUE(watch.opaque);
    EXPECT_GE(watch.alphas.size(), 3u);
    ExpectNoFadeThreadsLeft();
}

TEST_F(Placement, LargeStepReachesOpaqueInOneStep) {
    w_->window.FadeIn(300);
    const FadeWatch watch = WatchFade(hwnd(), 1000);
    ASSERT_TRUE(watch.opaque);
    for (const int a : watch.alphas) EXPECT_TRUE(a == 2 || a == 255) << a;
    ExpectNoFadeThreadsLeft();
}

TEST(SetWindowAlpha, OutOfRangeAppliesOpaqueAndTheStyleGainsLayeredAlone) {
    win::ScopedWindow h(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, L"Static", L"", WS_POPUP, 0, 0, 50, 50,
                                          nullptr, nullptr, wintest::Module(), nullptr));
    ASSERT_TRUE(h);
    const struct {
        int32_t alpha;
        int applied;
    } cases[] = {{0, 0}, {2, 2}, {128, 128}, {255, 255}, {256, 255}, {-1, 255}, {1000, 255}, {INT32_MIN, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        ui::SetWindowAlpha(h.get(), 100);
        ui::SetWindowAlpha(h.get(), c.alpha);
        EXPECT_EQ(AlphaOf(h.get()), c.applied);
        EXPECT_EQ(::GetWindowLongW(h.get(), GWL_EXSTYLE), WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_LAYERED)
            << "the earlier extended styles are kept";
    }
}

}  // namespace
}  // namespace kelvaro
