// The queue through which other threads hand work to the GUI thread: a request runs once, on
// the serving thread, only when that thread serves; a closed queue or a failed nudge refuses
// it without running it.
#include "ui/gui_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvaro::ui {
namespace {

using namespace std::chrono_literals;

// Waits (up to 5 s) until pred holds.
template <typename Pred>
bool Eventually(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Callers on threads of their own, each asking for one request that records where it ran.
class Callers {
public:
    explicit Callers(GuiRequests& queue) : queue_(queue) {}
    ~Callers() { Join(); }

    // Once per Callers: the callers' results are kept by index.
    void Start(int n, bool nudgeWorks = true, bool throwing = false) {
        results_.assign(static_cast<size_t>(n), -1);
        for (int i = 0; i < n; ++i) {
            const size_t at = threads_.size();
            threads_.emplace_back([this, at, nudgeWorks, throwing] {
                const std::function<void()> fn = [this, throwing] {
                    ranOn_.push_back(std::this_thread::get_id());
                    if (throwing) throw std::runtime_error("request failed");
                };
                const bool served = queue_.Call(fn, [this, nudgeWorks] {
                    ++nudges_;
                    return nudgeWorks;
                });
                results_[at] = served ? 1 : 0;
                ++returned_;
            });
        }
    }
    void Join() {
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    std::atomic<int> nudges_{0}, returned_{0};
    std::vector<int> results_;  // per caller: 1 served, 0 refused, -1 not returned
    std::vector<std::thread::id> ranOn_;  // written only by the serving thread

private:
    GuiRequests& queue_;
    std::vector<std::thread> threads_;
};

TEST(GuiRequests, RunsEachRequestOnceOnTheServingThreadOnlyWhenItServes) {
    GuiRequests queue;
    queue.Open();
    Callers callers(queue);
    callers.Start(3);
    ASSERT_TRUE(Eventually([&] { return callers.nudges_ == 3; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(callers.returned_, 0) << "a caller returned before its request was served";
    EXPECT_TRUE(callers.ranOn_.empty());

    queue.ServeAll();
    ASSERT_TRUE(Eventually([&] { return callers.returned_ == 3; }));
    callers.Join();
    EXPECT_EQ(callers.results_, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(callers.ranOn_, std::vector<std::thread::id>(3, std::this_thread::get_id()));

    // A nudge with nothing queued (one from anywhere) serves nothing again.
    queue.ServeAll();
    EXPECT_EQ(callers.ranOn_.size(), 3u);
}

TEST(GuiRequests, ClosingRefusesTheWaitingAndTheLaterRequestsWithoutRunningThem) {
    GuiRequests queue;
    {
        Callers beforeOpen(queue);
        beforeOpen.Start(1);
        beforeOpen.Join();
        EXPECT_EQ(beforeOpen.results_, std::vector<int>{0}) << "a queue not yet open refuses";
        EXPECT_EQ(beforeOpen.nudges_, 0);
    }
    queue.Open();
    Callers waiting(queue);
    waiting.Start(2);
    ASSERT_TRUE(Eventually([&] { return waiting.nudges_ == 2; }));
    queue.Close();
    ASSERT_TRUE(Eventually([&] { return waiting.returned_ == 2; })) << "closing left callers waiting";
    waiting.Join();
    EXPECT_EQ(waiting.results_, (std::vector<int>{0, 0}));

    Callers later(queue);
    later.Start(1);
    later.Join();
    EXPECT_EQ(later.results_, std::vector<int>{0});
    EXPECT_EQ(later.nudges_, 0);

    queue.ServeAll();
    EXPECT_TRUE(waiting.ranOn_.empty());
    EXPECT_TRUE(later.ranOn_.empty());
    EXPECT_FALSE(queue.IsOpen());
}

TEST(GuiRequests, AFailedNudgeWithdrawsTheRequest) {
    GuiRequests queue;
    queue.Open();
    Callers callers(queue);
    callers.Start(1, /*nudgeWorks=*/false);
    callers.Join();
    EXPECT_EQ(callers.results_, std::vector<int>{0});
    queue.ServeAll();
    EXPECT_TRUE(callers.ranOn_.empty()) << "a withdrawn request ran later";
}

TEST(GuiRequests, ARequestThatThrowsStillReleasesItsCallerAndTheNextRuns) {
    GuiRequests queue;
    queue.Open();
    Callers throwing(queue);
    throwing.Start(1, true, /*throwing=*/true);
    ASSERT_TRUE(Eventually([&] { return throwing.nudges_ == 1; }));
    Callers plain(queue);
    plain.Start(1);
    ASSERT_TRUE(Eventually([&] { return plain.nudges_ == 1; }));
    queue.ServeAll();
    throwing.Join();
    plain.Join();
    EXPECT_EQ(throwing.results_, std::vector<int>{1});
    EXPECT_EQ(plain.results_, std::vector<int>{1});
    EXPECT_EQ(plain.ranOn_.size(), 1u);
}

}  // namespace
}  // namespace kelvaro::ui
