#include "volume/schedule_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

// While all three time fields are blank no time is set; once one holds anything else, all
// three are read as numbers, the empty ones as 0.
TEST(ScheduledTimeOf, NoTimeWhileAllThreeAreBlankElseEachReadAsANumber) {
    const std::optional<TimeOfDay> off;
    const struct {
        const char* name;
        std::string hour, minute, second;
        std::optional<TimeOfDay> time;
    } cases[] = {
        {"all empty", "", "", "", off},
        {"blanks only", " ", "  ", "\t", off},
        {"other white space", "\r\n", "\v", "\f ", off},
        {"full-width spaces", "\xA1\xA1", "", " \xA1\xA1", off},
        {"midnight by a 0", "0", "", "", TimeOfDay{0, 0, 0}},
        {"7 alone", "7", "", "", TimeOfDay{7, 0, 0}},
        {"second alone", "", "", "5", TimeOfDay{0, 0, 5}},
        {"blank hour, minute set", " ", "30", "", TimeOfDay{0, 30, 0}},
        {"all three", "23", "59", "59", TimeOfDay{23, 59, 59}},
        {"0, 0, 0", "0", "0", "0", TimeOfDay{0, 0, 0}},
        {"letters read as 0", "ab", "", "", TimeOfDay{0, 0, 0}},
        {"a blank before digits", " 7", "", "", TimeOfDay{7, 0, 0}},
        {"full-width digits", "\xA3\xB1\xA3\xB2", "", "", TimeOfDay{12, 0, 0}},
        {"negative", "-1", "", "", TimeOfDay{-1, 0, 0}},
        {"a lone lead byte is not blank", "\x81", "", "", TimeOfDay{0, 0, 0}},
        {"an ideograph is not blank", "\xCA\xB1", "", "", TimeOfDay{0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::optional<TimeOfDay> got = ScheduledTimeOf(c.hour, c.minute, c.second);
        EXPECT_EQ(got.has_value(), c.time.has_value()) << c.name;
        if (got && c.time) {
            EXPECT_EQ(got->hour, c.time->hour) << c.name;
            EXPECT_EQ(got->minute, c.time->minute) << c.name;
            EXPECT_EQ(got->second, c.time->second) << c.name;
        }
    }
}

TEST(LocalSecondsOf, CountsDaysOfTheCalendarAndSecondsOfTheDay) {
    EXPECT_EQ(LocalSecondsOf(1970, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(LocalSecondsOf(1970, 1, 2, 0, 0, 1), 86401);
    EXPECT_EQ(LocalSecondsOf(2000, 3, 1, 0, 0, 0) - LocalSecondsOf(2000, 2, 28, 0, 0, 0), 2 * 86400) << "2000 is a leap year";
    EXPECT_EQ(LocalSecondsOf(2100, 3, 1, 0, 0, 0) - LocalSecondsOf(2100, 2, 28, 0, 0, 0), 86400) << "2100 is not";
    EXPECT_EQ(LocalSecondsOf(2031, 1, 1, 0, 0, 0) - LocalSecondsOf(2030, 12, 31, 23, 59, 59), 1);
    EXPECT_EQ(LocalSecondsOf(2038, 1, 19, 3, 14, 8), 2147483648LL);
    EXPECT_EQ(LocalSecondsOf(1969, 12, 31, 23, 59, 59), -1);
}

// A local reading on 2031-03-day (a Sunday in March, when some zones move their clocks).
LocalSeconds At(int32_t hour, int32_t minute, int32_t second, int32_t day = 9) {
    return LocalSecondsOf(2031, 3, day, hour, minute, second);
}

// One tick: the clock it reads and the time the fields set then; and whether it is to make
// the change.
struct TickCase {
    std::optional<LocalSeconds> now;
    std::optional<TimeOfDay> at;
    bool changes;
};

// The day's change, tick by tick: made once whenever the scheduled time was passed since the
// tick before, however the clock got past it, and never twice for one passing.
TEST(DailySchedule, MakesTheChangeOnceWhenTheTimeWasPassedSinceTheTickBefore) {
    const TimeOfDay nine{21, 0, 0};
    const TimeOfDay dst{2, 30, 0};
    const std::optional<TimeOfDay> off;
    const struct {
        const char* name;
        std::vector<TickCase> ticks;
    } cases[] = {
        {"a tick in the second itself", {{At(20, 59, 59), nine, false}, {At(21, 0, 0), nine, true}, {At(21, 0, 1), nine, false}}},
        {"a tick 1.5 s late skips the second",
         {{At(20, 59, 59), nine, false}, {At(21, 0, 1), nine, true}, {At(21, 0, 2), nine, false}}},
        {"a tick 40 s late", {{At(20, 59, 58), nine, false}, {At(21, 0, 38), nine, true}, {At(21, 0, 39), nine, false}}},
        {"the clock stepped 5 minutes forward over it",
         {{At(20, 57, 30), nine, false}, {At(21, 2, 30), nine, true}, {At(21, 2, 31), nine, false}}},
        {"the clock stepped forward, short of it",
         {{At(20, 50, 0), nine, false}, {At(20, 55, 0), nine, false}, {At(20, 59, 59), nine, false},
          {At(21, 0, 0), nine, true}}},
        {"the clock set 5 s back over it: no second change",
         {{At(20, 59, 59), nine, false}, {At(21, 0, 0), nine, true}, {At(21, 0, 1), nine, false},
          {At(20, 59, 56), nine, false}, {At(20, 59, 59), nine, false}, {At(21, 0, 0), nine, false},
          {At(21, 0, 1), nine, false}}},
        {"a time typed for later the same day fires at its time",
         {{At(20, 59, 59), nine, false}, {At(21, 0, 0), nine, true}, {At(21, 0, 1), TimeOfDay{21, 0, 5}, false},
          {At(21, 0, 4), TimeOfDay{21, 0, 5}, false}, {At(21, 0, 5), TimeOfDay{21, 0, 5}, true},
          {At(21, 0, 6), TimeOfDay{21, 0, 5}, false}}},
        {"8 hours asleep over it", {{At(18, 0, 0), nine, false}, {At(2, 0, 0, 10), nine, true}, {At(2, 0, 1, 10), nine, false}}},
        {"3 days asleep: one change", {{At(18, 0, 0), nine, false}, {At(22, 0, 0, 12), nine, true}, {At(22, 0, 1, 12), nine, false}}},
        {"asleep over it, woken the next day before it", {{At(20, 0, 0), nine, false}, {At(9, 0, 0, 10), nine, true},
                                                           {At(20, 59, 59, 10), nine, false}, {At(21, 0, 0, 10), nine, true}}},
        {"the next day, the same time fires again", {{At(21, 0, 0), nine, true}, {At(20, 59, 59, 10), nine, false},
                                                     {At(21, 0, 0, 10), nine, true}}},
        {"a daylight-saving gap holds the time: its first second after",
         {{At(1, 59, 58), dst, false}, {At(1, 59, 59), dst, false}, {At(3, 0, 0), dst, true}, {At(3, 0, 1), dst, false}}},
        {"a daylight-saving fold passes the time twice: one change",
         {{At(1, 29, 59), TimeOfDay{1, 30, 0}, false}, {At(1, 30, 0), TimeOfDay{1, 30, 0}, true},
          {At(1, 59, 59), TimeOfDay{1, 30, 0}, false}, {At(1, 0, 0), TimeOfDay{1, 30, 0}, false},
          {At(1, 30, 0), TimeOfDay{1, 30, 0}, false}}},
        {"a zone moved forward over it", {{At(20, 30, 0), nine, false}, {At(22, 30, 1), nine, true}}},
        {"a zone moved back after it: no second change",
         {{At(21, 0, 0), nine, true}, {At(19, 0, 1), nine, false}, {At(21, 0, 0), nine, false}, {At(21, 0, 1), nine, false}}},
        {"a time typed between two ticks that has just gone by fires nothing",
         {{At(21, 0, 5), off, false}, {At(21, 0, 6), TimeOfDay{21, 0, 5}, false}, {At(21, 0, 7), TimeOfDay{21, 0, 5}, false}}},
        {"a time typed between two ticks for the second of the later one",
         {{At(21, 0, 5), off, false}, {At(21, 0, 6), TimeOfDay{21, 0, 6}, true}}},
        {"the fields change between ticks: the later tick's count",
         {{At(20, 59, 58), TimeOfDay{7, 0, 0}, false}, {At(21, 0, 1), nine, true}}},
        {"the first tick after the start makes no catch-up", {{At(21, 0, 30), nine, false}, {At(21, 0, 31), nine, false}}},
        {"the first tick after the start in the second itself", {{At(21, 0, 0), nine, true}}},
        {"no time set: nothing, however the clock goes", {{At(0, 0, 0), off, false}, {At(0, 0, 1), off, false},
                                                          {At(23, 0, 0, 12), off, false}}},
        {"a time no clock shows never fires",
         {{At(20, 59, 59), TimeOfDay{-1, 0, 0}, false}, {At(21, 0, 0, 12), TimeOfDay{-1, 0, 0}, false},
          {At(22, 0, 0, 12), TimeOfDay{24, 0, 0}, false}, {At(23, 0, 0, 13), TimeOfDay{0, 60, 0}, false}}},
        {"an unreadable clock makes no change and keeps the tick before",
         {{At(20, 59, 59), nine, false}, {std::nullopt, nine, false}, {At(21, 0, 1), nine, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DailySchedule schedule;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const TickCase& t = c.ticks[i];
            const bool got = schedule.Tick(t.now, t.at);
            EXPECT_EQ(got, t.changes) << "tick " << i;
            if (got) schedule.Made(true);
        }
    }
}

// A change that found no device is tried at each following tick, 60 times at most, until one
// succeeds; switching the schedule off drops it.
TEST(DailySchedule, AChangeWithoutADeviceIsTriedAgainForSixtyTicks) {
    const TimeOfDay nine{21, 0, 0};
    {
        SCOPED_TRACE("a device after 5 s");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        int tries = 0;
        for (int s = 0; s < 10; ++s) {
            if (!schedule.Tick(At(21, 0, s), nine)) continue;
            ++tries;
            schedule.Made(s == 5);
        }
        EXPECT_EQ(tries, 6);
    }
    {
        SCOPED_TRACE("no device for two minutes");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        int tries = 0;
        for (int s = 0; s < 120; ++s) {
            if (!schedule.Tick(At(21, s / 60, s % 60), nine)) continue;
            ++tries;
            schedule.Made(false);
        }
        EXPECT_EQ(tries, 1 + DailySchedule::kRetryTicks);
    }
    {
        SCOPED_TRACE("switched off meanwhile");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
        schedule.Made(false);
        ASSERT_TRUE(schedule.Tick(At(21, 0, 1), nine));
        schedule.Made(false);
        EXPECT_FALSE(schedule.Tick(At(21, 0, 2), std::nullopt));
        EXPECT_FALSE(schedule.Tick(At(21, 0, 3), nine));
    }
}

// A change waiting for its retry is bounded by ticks, also while the clock cannot be read.
TEST(DailySchedule, RetriesStayBoundedWhileTheClockCannotBeRead) {
    const TimeOfDay nine{21, 0, 0};
    DailySchedule schedule;
    ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
    ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
    schedule.Made(false);
    int tries = 0;
    for (int i = 0; i < 3 * DailySchedule::kRetryTicks; ++i) {
        if (!schedule.Tick(std::nullopt, nine)) continue;
        ++tries;
        schedule.Made(false);
    }
    EXPECT_EQ(tries, DailySchedule::kRetryTicks);
    EXPECT_FALSE(schedule.Tick(At(21, 3, 0), nine)) << "given up: the clock coming back brings nothing";
}

// For a minute after the change landed, each new device the tick finds bound gets the change
// once; the device it landed on, or nothing bound, gets nothing; after the minute, nothing.
TEST(DailySchedule, FollowsANewDefaultDeviceForAMinuteAfterTheChange) {
    const TimeOfDay nine{21, 0, 0};
    const std::wstring none;
    // One tick after the change: its clock (nullopt: unreadable), the device bound then, and
    // whether the change is to be made there (then it lands).
    struct FollowTick {
        std::optional<LocalSeconds> now;
        std::wstring device;
        bool follows;
    };
    const struct {
        const char* name;
        bool toldDevice;  // FollowedTo(A) right after Made(true), as the program's tick does
        std::vector<FollowTick> ticks;
    } cases[] = {
        {"the same device: nothing", true, {{At(21, 0, 1), L"A", false}, {At(21, 0, 2), L"A", false}}},
        {"a new default 2 s after", true,
         {{At(21, 0, 1), L"A", false}, {At(21, 0, 2), L"B", true}, {At(21, 0, 3), L"B", false}}},
        {"back and forth: each new device once", true,
         {{At(21, 0, 2), L"B", true}, {At(21, 0, 5), L"A", true}, {At(21, 0, 6), L"A", false}}},
        {"nothing bound for a while, then a new one", true,
         {{At(21, 0, 1), none, false}, {At(21, 0, 2), none, false}, {At(21, 0, 3), L"B", true}}},
        {"nothing bound, then the same one", true, {{At(21, 0, 1), none, false}, {At(21, 0, 4), L"A", false}}},
        {"the last second of the minute", true, {{At(21, 0, 59), L"B", true}}},
        {"a minute after: nothing", true, {{At(21, 1, 0), L"B", false}, {At(21, 1, 1), L"C", false}}},
        {"70 s after: nothing", true, {{At(21, 1, 10), L"B", false}}},
        {"the clock set back before the change ends the minute", true,
         {{At(20, 59, 0), L"B", false}, {At(21, 0, 2), L"B", false}}},
        {"not told the device: the first one seen is taken as it", false,
         {{At(21, 0, 1), L"A", false}, {At(21, 0, 2), L"B", true}}},
        {"an unreadable clock follows on for a minute of ticks", true,
         {{std::nullopt, L"B", true}, {std::nullopt, L"B", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
        schedule.Made(true);
        if (c.toldDevice) schedule.FollowedTo(L"A");
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const FollowTick& t = c.ticks[i];
            EXPECT_FALSE(schedule.Tick(t.now, nine)) << "tick " << i << " made the day's change again";
            const bool follows = schedule.FollowsTo(t.now, t.device);
            EXPECT_EQ(follows, t.follows) << "tick " << i;
            if (follows) schedule.FollowedTo(t.device);
        }
    }

    {
        SCOPED_TRACE("a device that refuses the change is tried at each tick of the minute");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
        schedule.Made(true);
        schedule.FollowedTo(L"A");
        int tries = 0;
        for (int s = 1; s < 120; ++s) {
            schedule.Tick(At(21, s / 60, s % 60), nine);
            if (schedule.FollowsTo(At(21, s / 60, s % 60), L"B")) ++tries;
        }
        EXPECT_EQ(tries, DailySchedule::kFollowSeconds - 1);
    }
    {
        SCOPED_TRACE("ticks without a clock end the minute too");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
        schedule.Made(true);
        schedule.FollowedTo(L"A");
        for (int i = 0; i < DailySchedule::kFollowSeconds; ++i) schedule.FollowsTo(std::nullopt, L"A");
        EXPECT_FALSE(schedule.FollowsTo(std::nullopt, L"B"));
        EXPECT_FALSE(schedule.FollowsTo(At(21, 0, 30), L"B"));
    }
    {
        SCOPED_TRACE("nothing is followed before a change landed, nor after the schedule is switched off");
        DailySchedule schedule;
        ASSERT_FALSE(schedule.Tick(At(20, 59, 59), nine));
        EXPECT_FALSE(schedule.FollowsTo(At(20, 59, 59), L"B"));
        ASSERT_TRUE(schedule.Tick(At(21, 0, 0), nine));
        schedule.Made(false);
        EXPECT_FALSE(schedule.FollowsTo(At(21, 0, 0), L"B")) << "the change did not land";
        ASSERT_TRUE(schedule.Tick(At(21, 0, 1), nine));
        schedule.Made(true);
        schedule.FollowedTo(L"A");
        EXPECT_FALSE(schedule.Tick(At(21, 0, 2), std::nullopt));
        EXPECT_FALSE(schedule.FollowsTo(At(21, 0, 2), L"B")) << "switched off";
    }
}

}  // namespace
}  // namespace kelvaro
