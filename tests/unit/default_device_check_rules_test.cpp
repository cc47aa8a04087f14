#include "schedule/default_device_check_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvaro {
namespace {

// Tick by tick: which ticks ask for the default device, with the minute of following the
// day's change and resumes from sleep as they come.
TEST(DefaultDeviceCheck, TicksAskWhileFollowingAndForAMinuteOfTicksAfterEachResume) {
    constexpr int kMinute = DefaultDeviceCheck::kTicksAfterResume;
    struct Step {
        bool resumedBefore;  // a resume came before this tick
        bool following;
        int ticks;           // this many ticks alike
        bool asks;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"neither: never", {{false, false, 3 * kMinute, false}}},
        {"following alone", {{false, true, 5, true}, {false, false, 5, false}}},
        {"a minute after a resume, not more",
         {{true, false, 1, true}, {false, false, kMinute - 1, true}, {false, false, 5, false}}},
        {"a second resume starts the minute anew",
         {{true, false, 30, true}, {true, false, kMinute, true}, {false, false, 1, false}}},
        {"following inside the minute after a resume does not shorten it",
         {{true, true, 10, true}, {false, false, kMinute - 10, true}, {false, false, 1, false}}},
        {"following after the minute", {{true, false, kMinute, true}, {false, false, 2, false}, {false, true, 1, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultDeviceCheck check;
        int tick = 0;
        for (const Step& s : c.steps) {
            if (s.resumedBefore) check.Resumed();
            for (int i = 0; i < s.ticks; ++i, ++tick) EXPECT_EQ(check.AtTick(s.following), s.asks) << "tick " << tick;
        }
    }
}

}  // namespace
}  // namespace kelvaro
