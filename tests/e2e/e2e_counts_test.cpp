// Nothing grows: the real program's kernel handles, GDI objects and windows are back at their
// count after hundreds more rounds of each thing a user does with it, each thing a test of its
// own. The first rounds of each
// may allocate once (the first message box, the first tray icon); the counts after them are
// the baseline.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kelvaro_driver.h"
#include "process_counts.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

// Rounds after the first ones: a leak of anything in every round, or in every tenth, shows many
// times over. A close-box round (a message box made, answered and gone) takes several times as
// long as the others, so it has half as many.
constexpr int kRounds = 200;
constexpr int kCloseBoxRounds = 100;
// First use may take more than one round: a message box answered before it was ever painted
// has not yet made what painting makes once (seen as one GDI object more, once, at a later
// box), and on a loaded machine a minimize-and-restore cycle took one kernel handle more, once,
// after three first rounds (it stayed at that through every later round).
constexpr int kFirstRounds = 10;
// Even after ten first rounds, on a machine busy with other Wine tests one kernel handle was
// seen to come late, once, in the first block of more rounds, and to stay at that through the
// 800 rounds after it. That one is allowed; growth of any kind shows as more than that within
// the rounds, and GDI objects and windows stay exact.
constexpr std::uint32_t kLateKernelHandles = 1;

// Whether the counts after more rounds are those of the baseline, but for a late first use.
bool AtTheirCount(const ProcessCounts& after, const ProcessCounts& baseline) {
    return after.handles >= baseline.handles && after.handles <= baseline.handles + kLateKernelHandles &&
           after.gdiObjects == baseline.gdiObjects && after.windows == baseline.windows;
}

std::string Describe(const ProcessCounts& c) {
    return std::to_string(c.handles) + " kernel handles, " + std::to_string(c.gdiObjects) + " GDI objects, " +
           std::to_string(c.windows) + " windows";
}

class Counts : public ProgramTest {
protected:
    // The window shown, opaque, with no message box: the fade-in is done.
    bool Settled() {
        return ::IsWindowVisible(main_) && LayeredAlpha(main_) == BYTE{255} && !FindMessageBox(p_->pid()) &&
               p_->sync();
    }
    std::optional<ProcessCounts> Now() { return CountsOf(p_->pid(), p_->process()); }

    // Hides it with a click on the tray icon and brings it back with another.
    bool TrayToggle() {
        return p_->trayEvent(WM_LBUTTONUP) && !::IsWindowVisible(main_) && p_->trayEvent(WM_LBUTTONUP) &&
               ::IsWindowVisible(main_);
    }
    bool MinimizeAndRestore() {
        return p_->click(Control::最小化) && !::IsWindowVisible(main_) && p_->trayEvent(WM_LBUTTONUP) &&
               ::IsWindowVisible(main_) && !::IsIconic(main_);
    }
    // The close question answered No sends the window to the tray; a click brings it back.
    bool CloseAnsweredNo() {
        if (!p_->click(Control::关闭)) return false;
        HWND box = p_->waitMessageBox();
        return box && WaitUntil([&] { return PressButton(box, IDNO); }) &&
               WaitUntil([&] { return !::IsWindow(box); }) && p_->sync() && p_->running() &&
               p_->trayEvent(WM_LBUTTONUP) && ::IsWindowVisible(main_);
    }
    bool WriteCurrent(int round) { return p_->setText(Control::当前, std::to_string(round % 101)); }
    // An hour twelve hours away from the clock's: the schedule never fires meanwhile.
    bool WriteTimes(int round) {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        return p_->setText(Control::编辑框_时, std::to_string((now.wHour + 12) % 24)) &&
               p_->setText(Control::编辑框_分, std::to_string(round % 60)) &&
               p_->setText(Control::编辑框_秒, std::to_string((round * 7) % 60));
    }

    Program* p_ = nullptr;
    HWND main_ = nullptr;
};

// One CTest test for each thing a user does, so that the rounds of all of them run side by side.
enum class Operation { TrayToggle, MinimizeAndRestore, CloseAnsweredNo, WriteCurrent, WriteTimes };
struct OperationCase {
    const char* name;
    const char* what;
    Operation op;
    int rounds = kRounds;
};
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class CountsOf : public Counts, public ::testing::WithParamInterface<OperationCase> {
protected:
    bool Round(int i) {
        switch (GetParam().op) {
            case Operation::TrayToggle: return TrayToggle();
            case Operation::MinimizeAndRestore: return MinimizeAndRestore();
            case Operation::CloseAnsweredNo: return CloseAnsweredNo();
            case Operation::WriteCurrent: return WriteCurrent(i);
            case Operation::WriteTimes: return WriteTimes(i);
        }
        return false;
    }
};

TEST_P(CountsOf, HandlesGdiObjectsAndWindowsStayAtTheirCountAfterHundredsOfRounds) {
    p_ = &Start();
    main_ = p_->mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return Settled(); })) << "the first-run window did not come up";
    const char* what = GetParam().what;

    {
        SCOPED_TRACE(std::string("first rounds of ") + what);
        for (int i = 0; i < kFirstRounds; ++i) ASSERT_TRUE(Round(i)) << "round " << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
    // The baseline: two readings alike, a while apart.
    std::optional<ProcessCounts> baseline;
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto before = Now();
            ::Sleep(300);
            baseline = Now();
            return before && baseline && *before == *baseline;
        },
        10s))
        << "the counts do not settle after the first rounds";
    ASSERT_GT(baseline->handles, 0u);
    ASSERT_GT(baseline->gdiObjects, 0u);
    std::printf("baseline after the first rounds: %s\n", Describe(*baseline).c_str());

    const int rounds = GetParam().rounds;
    {
        SCOPED_TRACE(std::to_string(rounds) + " more " + what);
        for (int i = 1; i <= rounds; ++i) ASSERT_TRUE(Round(i)) << "round " << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
    std::optional<ProcessCounts> after;
    // What the last rounds started may still be ending: the count may take a moment to come
    // back, but it has to come back.
    WaitUntil([&] { return (after = Now()) && *after == *baseline; }, 5s, 50ms);
    ASSERT_TRUE(after);
    std::printf("after %d more %s: %s\n", rounds, what, Describe(*after).c_str());
    EXPECT_TRUE(AtTheirCount(*after, *baseline)) << "baseline " << Describe(*baseline) << ", after " << Describe(*after);
    EXPECT_TRUE(p_->running());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CountsOf,
    ::testing::Values(OperationCase{"TrayToggles", "tray toggles", Operation::TrayToggle},
                      OperationCase{"MinimizeAndRestore", "minimize-and-restore cycles", Operation::MinimizeAndRestore},
                      OperationCase{"CloseAnsweredNo", "close-box rounds answered No", Operation::CloseAnsweredNo,
                                    kCloseBoxRounds},
                      OperationCase{"WritesOfCurrent", "writes of 当前", Operation::WriteCurrent},
                      OperationCase{"WritesOfTheTimeFields", "writes of the time fields", Operation::WriteTimes}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro::e2e
