// End-to-end: where the main window appears and how its opacity rises, sampled from outside
// while the program fades in.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct AlphaSample {
    Clock::time_point at;
    int alpha;  // -1 while the window is not layered
};

// Reads the window's constant alpha about once a millisecond on a thread of its own, keeping
// each change, until stopped.
class AlphaSampler {
public:
    explicit AlphaSampler(HWND window) : window_(window), thread_([this] { Run(); }) {}
    ~AlphaSampler() { Stop(); }
    AlphaSampler(const AlphaSampler&) = delete;
    AlphaSampler& operator=(const AlphaSampler&) = delete;

    std::vector<AlphaSample> Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(lock_);
        return samples_;
    }
    std::optional<int> Latest() {
        std::lock_guard<std::mutex> lock(lock_);
        if (samples_.empty()) return std::nullopt;
        return samples_.back().alpha;
    }

private:
    void Run() {
        while (!stop_) {
            const std::optional<BYTE> a = LayeredAlpha(window_);
            const int alpha = a ? *a : -1;
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (samples_.empty() || samples_.back().alpha != alpha) samples_.push_back({Clock::now(), alpha});
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    HWND window_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<AlphaSample> samples_;
    std::thread thread_;
};

std::string Describe(const std::vector<AlphaSample>& samples) {
    std::ostringstream os;
    for (const AlphaSample& s : samples) {
        os << s.alpha << "@"
           << std::chrono::duration_cast<std::chrono::milliseconds>(s.at - samples.front().at).count() << " ";
    }
    return os.str();
}

// The indices where the alpha fell, among the layered samples.
std::vector<size_t> Drops(const std::vector<AlphaSample>& samples) {
    std::vector<size_t> out;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1].alpha >= 0 && samples[i].alpha < samples[i - 1].alpha) out.push_back(i);
    return out;
}

int ThreadCount(DWORD pid) {
    win::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return -1;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    int n = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &te); more; more = ::Thread32Next(snapshot.get(), &te))
        if (te.th32OwnerProcessID == pid) ++n;
    return n;
}

class Fade : public Scenario {};

TEST_F(Fade, AFirstRunShowsTheWindowCentredAndFadesItFromAlmostClearToOpaque) {
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
    Program& p = Start();
    // Watched from the moment the window exists, before the start-up shows it.
    HWND main = p.waitMainWindow();
    ASSERT_NE(main, nullptr);
    AlphaSampler sampler(main);
    const bool opaque = WaitUntil([&] { return sampler.Latest() == 255; }, 4000ms);
    const auto samples = sampler.Stop();
    SCOPED_TRACE("alphas: " + Describe(samples));
    ASSERT_TRUE(opaque) << "the fade did not reach 255";

    std::vector<AlphaSample> layered;
    for (const AlphaSample& s : samples)
        if (s.alpha >= 0) layered.push_back(s);
    ASSERT_FALSE(layered.empty());
    EXPECT_LT(layered.front().alpha, 128) << "the window was first seen layered this opaque";
    EXPECT_TRUE(Drops(layered).empty()) << "the alpha fell within one fade";
    for (const AlphaSample& s : layered)
        EXPECT_TRUE(s.alpha == 255 || s.alpha % 5 == 2) << s.alpha << " is not on the way 2, 7, 12, ... 252, 255";
    // Steps of 5 every 10 ms: most rises seen are one step, and the rest of the way takes
    // about 10 ms a step.
    int singleSteps = 0;
    for (size_t i = 1; i < layered.size(); ++i) singleSteps += layered[i].alpha - layered[i - 1].alpha == 5;
    EXPECT_GE(2 * singleSteps, static_cast<int>(layered.size()) - 1) << "the alpha rose in larger steps";
    const int stepsLeft = (255 - layered.front().alpha + 4) / 5;
    const auto took = layered.back().at - layered.front().at;
    EXPECT_GE(took, stepsLeft * 8ms) << stepsLeft << " steps of 10 ms went by faster";
    EXPECT_LE(took, 2000ms);

    WindowFacts f = ReadWindowFacts(main);
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.rect.left, 819);
    EXPECT_EQ(f.rect.top, 250);
    EXPECT_EQ(f.width(), kMainWidth);
    EXPECT_EQ(f.height(), kMainHeight);
    EXPECT_FALSE(f.iconic);
    EXPECT_TRUE(f.topmost) << "showing and fading keep the window above others";
    EXPECT_TRUE(f.exStyle & WS_EX_LAYERED) << "the window stays layered";
    EXPECT_EQ(f.alpha, std::optional<BYTE>(255));
}

TEST_F(Fade, ASecondFadeStartedDuringTheFirstRestartsItAndBothEndOpaque) {
    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return LayeredAlpha(main) == BYTE{255}; })) << "the first run's fade did not end";
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP)) << "hiding";
    ASSERT_FALSE(::IsWindowVisible(main));
    // No fade runs now: every thread left is one the program keeps.
    const int idleThreads = ThreadCount(p.pid());
    ASSERT_GT(idleThreads, 0);

    AlphaSampler sampler(main);
    ASSERT_TRUE(WaitUntil([&] { return sampler.Latest().has_value(); }));
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP)) << "restoring";
    ASSERT_TRUE(::IsWindowVisible(main));
    const auto firstStarted = Clock::now();
    std::this_thread::sleep_until(firstStarted + 100ms);
    const auto secondPosted = Clock::now();
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP)) << "hiding during the fade";
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP)) << "restoring during the fade";
    ASSERT_TRUE(::IsWindowVisible(main));

    EXPECT_TRUE(WaitUntil([&] { return sampler.Latest() == 255; }, 3000ms));
    // The fades leave no thread behind: the process is back to its idle threads.
    int threads = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            threads = ThreadCount(p.pid());
            return threads <= idleThreads;
        },
        2000ms))
        << threads << " threads, " << idleThreads << " when no fade ran";
    const auto samples = sampler.Stop();
    SCOPED_TRACE("alphas: " + Describe(samples));

    std::vector<AlphaSample> first, second;  // before and after the second restore was asked for
    for (const AlphaSample& s : samples) (s.at < secondPosted ? first : second).push_back(s);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The first fade alone: from 255 (hidden) down once, then only rising, not yet at 255.
    const std::vector<size_t> drops = Drops(first);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_LT(first[drops[0]].alpha, 50) << "the restore does not start from almost clear";
    EXPECT_LT(first.back().alpha, 255) << "the first fade was over before the second began";
    EXPECT_GT(first.back().alpha, first[drops[0]].alpha) << "the first fade had not risen";
    // The second restore sets the shared alpha back low; then both chains raise it to 255,
    // in order: the one value that may come out of order is a step the first chain had
    // computed before the restart and applies just after it (2, then 57, then 7).
    size_t low = 0;
    for (size_t i = 0; i < second.size(); ++i)
        if (second[i].alpha < second[low].alpha) low = i;
    const int lowest = second[low].alpha;
    EXPECT_LT(lowest, 50) << "the second fade did not start again from almost clear";
    EXPECT_LT(lowest, first.back().alpha);
    for (const size_t at : Drops(second))
        EXPECT_TRUE(at <= low || at == low + 2) << second[at - 1].alpha << " then " << second[at].alpha;
    // The fade goes on from there, not from where the first fade had got to.
    size_t next = low + 1;
    if (next + 1 < second.size() && second[next + 1].alpha < second[next].alpha) ++next;  // that one late step
    ASSERT_LT(next, second.size());
    EXPECT_LT(second[next].alpha, first.back().alpha) << "the fade went on from its old alpha";
    size_t opaqueAt = second.size();
    for (size_t i = 0; i < second.size(); ++i)
        if (second[i].alpha == 255) {
            opaqueAt = i;
            break;
        }
    ASSERT_LT(opaqueAt, second.size()) << "never opaque after the second restore";
    for (size_t i = opaqueAt; i < second.size(); ++i)
        EXPECT_EQ(second[i].alpha, 255) << "a lower alpha was applied after the fade had ended";
    EXPECT_EQ(LayeredAlpha(main), std::optional<BYTE>(255));
    WindowFacts f = ReadWindowFacts(main);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(SameRect(f.rect, MainWindowPlace())) << e2e::Describe(f.rect);
}

}  // namespace
}  // namespace kelvaro::e2e::scenario
