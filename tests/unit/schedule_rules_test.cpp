#include "schedule/schedule_rules.h"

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

constexpr ScheduleStep::Kind kNothing = ScheduleStep::Kind::Nothing;
constexpr ScheduleStep::Kind kMake = ScheduleStep::Kind::MakeChange;
constexpr ScheduleStep::Kind kFollow = ScheduleStep::Kind::FollowDevice;

// One tick as the program takes it: the clock's reading (the system's time the same number, as
// in a zone of offset 0) and the fields' time; then the step the schedule gives with `device`
// bound, taken, and what it came to (`landed`, for a change it made). Gives the step.
ScheduleStep TakeTick(DailySchedule& schedule, std::optional<LocalSeconds> now, std::optional<TimeOfDay> at,
                      bool landed = true, const std::wstring& device = L"A") {
    schedule.Tick(now, now.value_or(0), at);
    const ScheduleStep step = schedule.NextStep(device);
    schedule.StepTaken(step, landed && step.kind != kNothing, device);
    return step;
}

// The same, giving whether the tick made the day's change.
bool MakesChange(DailySchedule& schedule, std::optional<LocalSeconds> now, std::optional<TimeOfDay> at,
                 bool landed = true) {
    return TakeTick(schedule, now, at, landed).kind == kMake;
}

// The step the start or the tick just read gives, taken, and what it came to.
ScheduleStep TakeStep(DailySchedule& schedule, bool landed, const std::wstring& device = L"A") {
    const ScheduleStep step = schedule.NextStep(device);
    schedule.StepTaken(step, landed && step.kind != kNothing, device);
    return step;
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
            EXPECT_EQ(MakesChange(schedule, t.now, t.at), t.changes) << "tick " << i;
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
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        int tries = 0;
        for (int s = 0; s < 10; ++s) tries += MakesChange(schedule, At(21, 0, s), nine, s == 5) ? 1 : 0;
        EXPECT_EQ(tries, 6);
    }
    {
        SCOPED_TRACE("no device for two minutes");
        DailySchedule schedule;
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        int tries = 0;
        for (int s = 0; s < 120; ++s) tries += MakesChange(schedule, At(21, s / 60, s % 60), nine, false) ? 1 : 0;
        EXPECT_EQ(tries, 1 + DailySchedule::kRetryTicks);
    }
    {
        SCOPED_TRACE("switched off meanwhile");
        DailySchedule schedule;
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 0), nine, false));
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 1), nine, false));
        EXPECT_FALSE(MakesChange(schedule, At(21, 0, 2), std::nullopt, false));
        EXPECT_FALSE(MakesChange(schedule, At(21, 0, 3), nine, false));
    }
}

// A change waiting for its retry is bounded by ticks, also while the clock cannot be read.
TEST(DailySchedule, RetriesStayBoundedWhileTheClockCannotBeRead) {
    const TimeOfDay nine{21, 0, 0};
    DailySchedule schedule;
    ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
    ASSERT_TRUE(MakesChange(schedule, At(21, 0, 0), nine, false));
    int tries = 0;
    for (int i = 0; i < 3 * DailySchedule::kRetryTicks; ++i) tries += MakesChange(schedule, std::nullopt, nine, false) ? 1 : 0;
    EXPECT_EQ(tries, DailySchedule::kRetryTicks);
    EXPECT_FALSE(MakesChange(schedule, At(21, 3, 0), nine)) << "given up: the clock coming back brings nothing";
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
        bool toldDevice;  // the device the change landed on is known (A), as in the program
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
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        ASSERT_EQ(TakeTick(schedule, At(21, 0, 0), nine, true, c.toldDevice ? std::wstring(L"A") : none).kind, kMake);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const FollowTick& t = c.ticks[i];
            const ScheduleStep step = TakeTick(schedule, t.now, nine, true, t.device);
            EXPECT_NE(step.kind, kMake) << "tick " << i << " made the day's change again";
            EXPECT_EQ(step.kind == kFollow, t.follows) << "tick " << i;
            if (step.kind == kFollow) {
                EXPECT_EQ(step.device, t.device) << "tick " << i;
            }
        }
    }

    {
        SCOPED_TRACE("a device that refuses the change is tried at each tick of the minute");
        DailySchedule schedule;
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 0), nine));
        int tries = 0;
        int asking = 0;  // ticks at which the minute of following is on: they ask for the default device
        for (int s = 1; s < 120; ++s) {
            tries += TakeTick(schedule, At(21, s / 60, s % 60), nine, false, L"B").kind == kFollow;
            asking += schedule.Following() ? 1 : 0;
        }
        EXPECT_EQ(tries, DailySchedule::kFollowSeconds - 1);
        EXPECT_EQ(asking, DailySchedule::kFollowSeconds) << "the minute's ticks, up to 21:01:00";
    }
    {
        SCOPED_TRACE("ticks without a clock end the minute too");
        DailySchedule schedule;
        ASSERT_FALSE(MakesChange(schedule, At(20, 59, 59), nine));
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 0), nine));
        for (int i = 0; i < DailySchedule::kFollowSeconds; ++i) TakeTick(schedule, std::nullopt, nine);
        EXPECT_EQ(TakeTick(schedule, std::nullopt, nine, true, L"B").kind, kNothing);
        EXPECT_EQ(TakeTick(schedule, At(21, 0, 30), nine, true, L"B").kind, kNothing);
    }
    {
        SCOPED_TRACE("nothing is followed before a change landed, nor after the schedule is switched off");
        DailySchedule schedule;
        EXPECT_EQ(TakeTick(schedule, At(20, 59, 59), nine, true, L"B").kind, kNothing);
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 0), nine, false));
        EXPECT_EQ(schedule.NextStep(L"B").kind, kNothing) << "the change did not land";
        ASSERT_TRUE(MakesChange(schedule, At(21, 0, 1), nine));
        EXPECT_EQ(TakeTick(schedule, At(21, 0, 2), std::nullopt, true, L"B").kind, kNothing) << "switched off";
    }
}


// The record's texts: a reading and back, and nothing for a text that is not one.
TEST(LocalTimeText, WritesAReadingAsADateAndTimeAndReadsItBack) {
    const struct {
        LocalSeconds t;
        const char* text;
    } cases[] = {
        {LocalSecondsOf(2026, 12, 25, 7, 30, 0), "2026-12-25 07:30:00"},
        {LocalSecondsOf(1970, 1, 1, 0, 0, 0), "1970-01-01 00:00:00"},
        {LocalSecondsOf(2024, 2, 29, 23, 59, 59), "2024-02-29 23:59:59"},
        {LocalSecondsOf(2000, 3, 1, 0, 0, 1), "2000-03-01 00:00:01"},
        {LocalSecondsOf(1969, 12, 31, 12, 0, 0), "1969-12-31 12:00:00"},
        {LocalSecondsOf(2100, 12, 31, 1, 2, 3), "2100-12-31 01:02:03"},
        {LocalSecondsOf(30828, 9, 14, 2, 48, 5), "30828-09-14 02:48:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocalTimeText(c.t), c.text);
        EXPECT_EQ(LocalSecondsOfText(c.text), c.t);
    }
    for (const char* bad : {"", "2026-12-25", "2026-12-25 07:30", "2026-12-25 07:30:00 ", " 2026-12-25 07:30:00",
                            "2026-12-25T07:30:00", "2026-13-01 00:00:00", "2026-00-01 00:00:00",
                            "2026-02-29 00:00:00", "2026-04-31 00:00:00", "2026-12-25 24:00:00",
                            "2026-12-25 07:60:00", "2026-12-25 07:30:60", "2026-1-25 07:30:00",
                            "-2026-12-25 07:30:00", "2026-12-25 7:30:00", "abc", "2026-12-25 07:30:0x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LocalSecondsOfText(bad), std::nullopt);
    }
}

// At a start: the change of today's time when it came while the program was not running here,
// after both the run and the change the record names; never an earlier day's, never without a
// record. Readings of the wall clock, so a day of a daylight-saving change is a day like any
// other: its times are the ones the clock showed.
TEST(MissedChangeAtStart, TodaysTimeThatCameAfterTheLastRunAndTheLastChange) {
    const auto at = [](int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
        return LocalSecondsOf(y, mo, d, h, mi, s);
    };
    const std::optional<LocalSeconds> none;
    const TimeOfDay seven30{7, 30, 0};
    const LocalSeconds today730 = at(2026, 12, 25, 7, 30, 0);
    const struct {
        const char* name;
        LocalSeconds now;
        std::optional<TimeOfDay> time;
        std::optional<LocalSeconds> lastRun, lastChange;
        std::optional<LocalSeconds> missed;
    } cases[] = {
        {"ended 10 s before, started 3 s after", today730 + 3, seven30, today730 - 10, none, today730},
        {"ended last night, started an hour after", today730 + 3600, seven30, at(2026, 12, 24, 23, 0, 0),
         at(2026, 12, 24, 7, 30, 0), today730},
        {"started in the second itself", today730, seven30, today730 - 10, none, today730},
        {"started before the time", today730 - 1, seven30, today730 - 10, none, none},
        {"ran after the time", today730 + 60, seven30, today730 + 1, none, none},
        {"ran in the second of the time", today730 + 60, seven30, today730, none, none},
        {"the change was made", today730 + 60, seven30, today730 - 10, today730, none},
        {"the change of yesterday only", today730 + 60, seven30, today730 - 10, today730 - 86400, today730},
        {"a later record of a change (clock set back)", today730 + 60, seven30, today730 - 10, today730 + 30, none},
        {"no record of a run", today730 + 3, seven30, none, none, none},
        {"no record of a run, a change recorded", today730 + 3, seven30, none, today730 - 86400, none},
        {"no time set", today730 + 3, std::nullopt, today730 - 10, none, none},
        {"a time no clock shows", today730 + 3, TimeOfDay{24, 0, 0}, today730 - 10, none, none},
        {"a negative hour", today730 + 3, TimeOfDay{-1, 30, 0}, today730 - 10, none, none},
        // Yesterday's time, the program started the next morning before today's time: nothing.
        {"started the next morning", at(2026, 12, 26, 7, 0, 0), seven30, today730 - 10, none, none},
        {"yesterday 23:59:59, started at midnight", at(2026, 12, 26, 0, 0, 0), TimeOfDay{23, 59, 59},
         at(2026, 12, 25, 23, 0, 0), none, none},
        {"midnight itself", at(2026, 12, 26, 0, 0, 2), TimeOfDay{0, 0, 0}, at(2026, 12, 25, 23, 59, 50), none,
         at(2026, 12, 26, 0, 0, 0)},
        {"a record of days ago", today730 + 3, seven30, today730 - 5 * 86400, today730 - 6 * 86400, today730},
        // The clock sprang forward from 02:00 to 03:00 (a time of 02:30 was never shown).
        {"spring forward, 02:30, ended 01:59, started 03:01", at(2027, 3, 28, 3, 1, 0), TimeOfDay{2, 30, 0},
         at(2027, 3, 28, 1, 59, 0), none, at(2027, 3, 28, 2, 30, 0)},
        {"spring forward, 03:30, ended 01:59, started 03:01", at(2027, 3, 28, 3, 1, 0), TimeOfDay{3, 30, 0},
         at(2027, 3, 28, 1, 59, 0), none, none},
        // The clock fell back from 03:00 to 02:00: 02:30 was shown twice.
        {"fall back, 02:30, ran 02:45 the first time, started 02:10 the second", at(2027, 10, 31, 2, 10, 0),
         TimeOfDay{2, 30, 0}, at(2027, 10, 31, 2, 45, 0), at(2027, 10, 31, 2, 30, 0), none},
        {"fall back, 02:30 made, started 02:50 the second time", at(2027, 10, 31, 2, 50, 0), TimeOfDay{2, 30, 0},
         at(2027, 10, 31, 2, 45, 0), at(2027, 10, 31, 2, 30, 0), none},
        {"fall back, ended 01:50, started 02:40 the first time", at(2027, 10, 31, 2, 40, 0), TimeOfDay{2, 30, 0},
         at(2027, 10, 31, 1, 50, 0), none, at(2027, 10, 31, 2, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MissedChangeAtStart(c.now, c.time, c.lastRun, c.lastChange), c.missed);
    }
}

// A change made at a start counts as the occurrence's: no tick makes it again; one that found
// no device is tried at the following ticks, as a tick's is.
TEST(DailySchedule, AChangeMadeAtTheStartIsNotMadeAgainByTheTicks) {
    const TimeOfDay at{7, 30, 0};
    const LocalSeconds occurrence = LocalSecondsOf(2026, 12, 25, 7, 30, 0);
    const LocalSeconds lastRun = occurrence - 10;
    DailySchedule made;
    made.Start(occurrence, 0, at, lastRun, std::nullopt);
    ASSERT_EQ(TakeStep(made, true).kind, kMake) << "a start in the second itself";
    EXPECT_EQ(made.LastOccurrence(), occurrence);
    EXPECT_FALSE(MakesChange(made, occurrence, at)) << "a start in the second itself";
    EXPECT_FALSE(MakesChange(made, occurrence + 1, at));
    EXPECT_TRUE(MakesChange(made, occurrence + 86400, at)) << "the next day's comes as always";

    DailySchedule noDevice;
    noDevice.Start(occurrence + 2, 0, at, lastRun, std::nullopt);
    ASSERT_EQ(TakeStep(noDevice, false).kind, kMake);
    int tries = 0;
    for (LocalSeconds t = occurrence + 3; t < occurrence + 3 + 2 * DailySchedule::kRetryTicks; ++t)
        tries += MakesChange(noDevice, t, at, false) ? 1 : 0;
    EXPECT_EQ(tries, DailySchedule::kRetryTicks);

    DailySchedule found;
    found.Start(occurrence + 2, 0, at, lastRun, std::nullopt);
    ASSERT_EQ(TakeStep(found, false).kind, kMake);
    ASSERT_TRUE(MakesChange(found, occurrence + 3, at));
    EXPECT_FALSE(MakesChange(found, occurrence + 4, at)) << "made at a retry: no more tries";
}

// A reading of the clock at a tick: the wall clock and the system's time (seconds since 1970
// UTC) it shows; while the zone's offset stays 0 the two are the same number.
struct ClockTick {
    std::optional<LocalSeconds> local;  // nullopt: the clock could not be read
    int64_t system;
    bool forgets;  // the change made at the start counts as not made from this tick
    bool changes;  // this tick makes the day's change
};

// 2026-12-25 at a time, the zone's offset 0: the system's time is the same number.
ClockTick Dec25(int32_t h, int32_t m, int32_t s, bool forgets, bool changes) {
    const LocalSeconds t = LocalSecondsOf(2026, 12, 25, h, m, s);
    return {t, t, forgets, changes};
}

// A change made at the start for a missed 07:30, by a clock that showed 07:35: set back before
// 07:30 by the system's own clock, the change counts as not made and comes at 07:30 by the
// clock; a clock that only shows another zone's or season's time keeps it made; a change a
// tick made is never repeated.
TEST(DailySchedule, AStartChangeCountsAsNotMadeWhenTheSystemClockIsSetBackBeforeItsTime) {
    const TimeOfDay seven30{7, 30, 0};
    const LocalSeconds occurrence = LocalSecondsOf(2026, 12, 25, 7, 30, 0);
    const LocalSeconds yesterdays = occurrence - 86400;
    const LocalSeconds lastRun = LocalSecondsOf(2026, 12, 24, 22, 0, 0);
    const LocalSeconds started = LocalSecondsOf(2026, 12, 25, 7, 35, 0);
    const struct {
        const char* name;
        bool madeAtStart;  // the missed change made at 07:35; else the ticks alone from 07:29:58
        std::vector<ClockTick> ticks;
    } cases[] = {
        {"corrected to 07:00: made at 07:30",
         true,
         {Dec25(7, 35, 1, false, false), Dec25(7, 0, 0, true, false), Dec25(7, 0, 1, false, false),
          Dec25(7, 29, 59, false, false), Dec25(7, 30, 0, false, true), Dec25(7, 30, 1, false, false)}},
        {"corrected at the first tick, to a second before the time",
         true,
         {Dec25(7, 29, 59, true, false), Dec25(7, 30, 0, false, true)}},
        {"made at 07:30, then set back once more: not a third time",
         true,
         {Dec25(7, 10, 0, true, false), Dec25(7, 29, 59, false, false), Dec25(7, 30, 0, false, true),
          Dec25(7, 10, 0, false, false), Dec25(7, 29, 59, false, false), Dec25(7, 30, 0, false, false)}},
        {"corrected to 07:32, after the time: it stays made",
         true,
         {Dec25(7, 35, 1, false, false), Dec25(7, 32, 0, false, false), Dec25(7, 32, 1, false, false)}},
        {"corrected to the time itself: it stays made",
         true,
         {Dec25(7, 30, 0, false, false), Dec25(7, 30, 1, false, false)}},
        {"the zone moved back an hour, the system's time running on: it stays made",
         true,
         {{started - 3600 + 1, started + 1, false, false},
          {occurrence - 1, occurrence + 3600 - 1, false, false},
          {occurrence, occurrence + 3600, false, false}}},
        {"an unreadable clock forgets nothing",
         true,
         {{std::nullopt, occurrence - 600, false, false}, Dec25(7, 31, 0, false, false)}},
        {"a change a tick made, the clock then set back: never again",
         false,
         {Dec25(7, 29, 59, false, false), Dec25(7, 30, 0, false, true), Dec25(7, 0, 0, false, false),
          Dec25(7, 29, 59, false, false), Dec25(7, 30, 0, false, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DailySchedule schedule;
        if (c.madeAtStart) {
            schedule.Start(started, started, seven30, lastRun, yesterdays);
            ASSERT_EQ(TakeStep(schedule, true).kind, kMake);
            ASSERT_EQ(schedule.LastOccurrence(), occurrence);
        } else {
            ASSERT_FALSE(MakesChange(schedule, LocalSecondsOf(2026, 12, 25, 7, 29, 58), seven30));
        }
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const ClockTick& t = c.ticks[i];
            schedule.Tick(t.local, t.system, seven30);
            const bool forgets = schedule.StartChangeUndone();
            EXPECT_EQ(forgets, t.forgets) << "tick " << i;
            if (forgets) {
                EXPECT_EQ(schedule.LastOccurrence(), yesterdays) << "the change made before it";
                EXPECT_EQ(schedule.RecordedAtStart(), yesterdays);
            }
            const ScheduleStep step = TakeStep(schedule, true);
            EXPECT_EQ(step.kind == kMake, t.changes) << "tick " << i;
        }
    }
}

// Counted as not made, a start change leaves nothing behind: no retry of one that found no
// device, no following of a new default device; what the record named before it comes back.
TEST(DailySchedule, AStartChangeCountedAsNotMadeIsNeitherTriedAgainNorFollowed) {
    const TimeOfDay seven30{7, 30, 0};
    const LocalSeconds occurrence = LocalSecondsOf(2026, 12, 25, 7, 30, 0);
    const LocalSeconds started = occurrence + 300;
    const LocalSeconds lastRun = occurrence - 600;
    {
        SCOPED_TRACE("no device at the start");
        DailySchedule schedule;
        schedule.Start(started, started, seven30, lastRun, std::nullopt);
        ASSERT_EQ(TakeStep(schedule, false).kind, kMake);
        ASSERT_TRUE(MakesChange(schedule, started + 1, seven30, false)) << "tried again at the next tick";
        schedule.Tick(occurrence - 600, started - 900, seven30);
        ASSERT_TRUE(schedule.StartChangeUndone());
        EXPECT_EQ(schedule.LastOccurrence(), std::nullopt) << "the record named no change before it";
        EXPECT_EQ(TakeStep(schedule, false).kind, kNothing) << "still tried after the clock went back";
        EXPECT_FALSE(MakesChange(schedule, occurrence - 1, seven30));
        EXPECT_TRUE(MakesChange(schedule, occurrence, seven30)) << "not made at its time";
    }
    {
        SCOPED_TRACE("a new default device after the start");
        DailySchedule schedule;
        schedule.Start(started, started, seven30, lastRun, std::nullopt);
        ASSERT_EQ(TakeStep(schedule, true, L"A").kind, kMake);
        schedule.Tick(occurrence - 600, started - 900, seven30);
        ASSERT_TRUE(schedule.StartChangeUndone());
        EXPECT_EQ(TakeStep(schedule, true, L"B").kind, kNothing) << "a change not made was followed";
        schedule.Tick(occurrence - 599, started - 899, seven30);
        EXPECT_FALSE(schedule.StartChangeUndone()) << "forgotten twice";
    }
}

// At a start, a record that names today's occurrence as the last change made counts it as
// made: a restart inside the hour that repeats when daylight saving ends (02:30 came at the
// first 02:30, the program started again at the second 02:10) does not make it again; any
// other record leaves the day's change to come.
TEST(DailySchedule, AtTheStartAChangeTheRecordNamesForTodayCountsAsMade) {
    const TimeOfDay two30{2, 30, 0};
    const auto oct31 = [](int32_t h, int32_t m, int32_t s) { return LocalSecondsOf(2027, 10, 31, h, m, s); };
    constexpr int64_t kDay = 86400;
    const std::optional<LocalSeconds> none;
    const struct {
        const char* name;
        std::optional<TimeOfDay> at;
        std::optional<LocalSeconds> lastChange;
        bool changesToday;
    } cases[] = {
        {"today's 02:30, a restart at the second 02:10", two30, oct31(2, 30, 0), false},
        {"yesterday's 02:30", two30, oct31(2, 30, 0) - kDay, true},
        {"another time today", two30, oct31(1, 0, 0), true},
        {"a second off", two30, oct31(2, 30, 1), true},
        {"tomorrow's 02:30 (a clock a day ahead when it was written)", two30, oct31(2, 30, 0) + kDay, true},
        {"no record of a change", two30, none, true},
        {"no time set", std::nullopt, oct31(2, 30, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DailySchedule schedule;
        const LocalSeconds start = oct31(2, 10, 0);
        schedule.Start(start, start, c.at, none, c.lastChange);  // no run recorded: nothing missed
        EXPECT_EQ(TakeStep(schedule, true).kind, kNothing);
        EXPECT_FALSE(MakesChange(schedule, start, c.at));
        EXPECT_FALSE(MakesChange(schedule, oct31(2, 29, 59), c.at));
        EXPECT_EQ(MakesChange(schedule, oct31(2, 30, 0), c.at), c.changesToday);
        EXPECT_FALSE(MakesChange(schedule, oct31(2, 30, 1), c.at));
        // The next day's change comes as always.
        EXPECT_FALSE(MakesChange(schedule, oct31(2, 29, 59) + kDay, c.at));
        EXPECT_EQ(MakesChange(schedule, oct31(2, 30, 0) + kDay, c.at), c.at.has_value());
    }
}

}  // namespace
}  // namespace kelvaro
