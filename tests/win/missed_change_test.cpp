// The day's change missed while the program was not running, made at a start on a real main
// window, with the clock set by the test: when a start makes it, what the settings file's
// record says then, and the ticks after it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/missed_change.h"
#include "app/run_record.h"
#include "app/startup.h"
#include "schedule/schedule_rules.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "schedule_fixture.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::CalendarTimeOfLocal;
using wintest::g_now;
using wintest::LevelOf;

// The record's text of a local wall-clock time.
std::string RecordText(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    return LocalTimeText(LocalSecondsOf(year, month, day, hour, minute, second));
}

// A settings file of 07:30:00 and a target of 20, with a record when the texts are given.
std::string FileWithRecord(const std::optional<std::string>& lastRun, const std::optional<std::string>& lastChange) {
    std::string file = std::string("[") + texts::kSection + "]\r\n" + texts::kKeyHour + "=7\r\n" + texts::kKeyMinute +
                       "=30\r\n" + texts::kKeySecond + "=0\r\n" + texts::kKeyTarget + "=20\r\n";
    if (!lastRun && !lastChange) return file;
    file += std::string("[") + texts::kRecordSection + "]\r\n";
    if (lastRun) file += std::string(texts::kKeyLastRun) + "=" + *lastRun + "\r\n";
    if (lastChange) file += std::string(texts::kKeyLastChange) + "=" + *lastChange + "\r\n";
    return file;
}

class MissedChange : public wintest::ScheduleOnAWindow {
protected:
    // A start of the program at the local time given, as its created handler makes it once the
    // single-instance guard let it run: a new schedule and settings file, the run recorded.
    void StartAt(int64_t now) {
        g_now = now;
        app_.schedule = DailySchedule{};
        app_.settings = SettingsFile(folder_.Path());
        StartRunRecord(app_);
        LoadAtHiddenStart(app_);
    }
    RunRecord Recorded() { return SettingsFile(folder_.Path()).Read({}).record; }
    bool Changed() const {
        for (const float level : endpoint_.Sets())
            if (level == LevelOf(20)) return true;
        return false;
    }
};

TEST_F(MissedChange, MadeOnceAtAStartTheSameDayAfterTheLastRunAndChange) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> lastRun, lastChange;
        WORD day, hour, minute, second;  // the start, in December 2031
        bool changes;
    } cases[] = {
        {"ended 10 s before, started 3 s after", RecordText(2031, 12, 9, 7, 29, 50), none, 9, 7, 30, 3, true},
        {"ended last night, started at noon", RecordText(2031, 12, 8, 22, 0, 0), RecordText(2031, 12, 8, 7, 30, 0), 9,
         12, 0, 0, true},
        {"ran after the time", RecordText(2031, 12, 9, 7, 31, 0), none, 9, 7, 40, 0, false},
        {"the change was made", RecordText(2031, 12, 9, 7, 30, 1), RecordText(2031, 12, 9, 7, 30, 0), 9, 7, 30, 5,
         false},
        {"made, killed before its record of the run", RecordText(2031, 12, 9, 7, 29, 50),
         RecordText(2031, 12, 9, 7, 30, 0), 9, 7, 30, 5, false},
        {"yesterday's time, started the next morning", RecordText(2031, 12, 8, 22, 0, 0), none, 9, 7, 0, 0, false},
        {"started before the time", RecordText(2031, 12, 9, 7, 0, 0), none, 9, 7, 29, 59, false},
        {"no record: a file no run has seen", none, none, 9, 7, 30, 20, false},
        {"a record that is no date", std::string("yesterday"), none, 9, 7, 30, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(c.lastRun, c.lastChange)));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t start = CalendarTimeOfLocal(2031, 12, c.day, c.hour, c.minute, c.second);
        StartAt(start);
        EXPECT_EQ(Changed(), c.changes);
        const RunRecord after = Recorded();
        EXPECT_EQ(after.lastRun, RecordText(2031, 12, c.day, c.hour, c.minute, c.second)) << "the start is recorded";
        EXPECT_EQ(after.lastChange, c.changes ? std::optional<std::string>(RecordText(2031, 12, 9, 7, 30, 0))
                                              : c.lastChange);
        if (!c.changes) continue;
        // A further start, later that day, makes no second change.
        endpoint_.Clear();
        StartAt(start + 60);
        EXPECT_FALSE(Changed()) << "a second start made the change again";
        // Nor does a tick of the start's second: the change counts as that occurrence's.
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        OnScheduleTick(app_);
        EXPECT_FALSE(Changed());
    }
}

// A time typed after it had passed: its save records that the program ran then, so a restart
// makes no change for it.
TEST_F(MissedChange, NothingForATimeTypedAfterItHadPassed) {
    ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, std::string("[") + texts::kSection + "]\r\n" +
                                                           std::string("[") + texts::kRecordSection + "]\r\n" +
                                                           texts::kKeyLastRun + "=" + RecordText(2031, 12, 9, 6, 0, 0) +
                                                           "\r\n"));
    StartAt(CalendarTimeOfLocal(2031, 12, 9, 7, 0, 0));
    g_now = CalendarTimeOfLocal(2031, 12, 9, 8, 0, 0);
    window_.SetText(Control::目标音量, "20");
    window_.SetText(Control::编辑框_时, "7");
    window_.SetText(Control::编辑框_分, "30");
    EXPECT_EQ(Recorded().lastRun, RecordText(2031, 12, 9, 8, 0, 0));
    endpoint_.Clear();
    StartAt(CalendarTimeOfLocal(2031, 12, 9, 8, 1, 0));
    EXPECT_FALSE(Changed());
}

// With no device at the start, the missed change is tried at the following ticks, as a
// tick's change is, and recorded once it is made.
TEST_F(MissedChange, WithoutADeviceItIsTriedAgainAtTheTicks) {
    ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(RecordText(2031, 12, 9, 7, 29, 50), std::nullopt)));
    const int64_t start = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 3);
    endpoint_.present = false;
    endpoint_.stale = true;
    StartAt(start);
    for (int64_t t = start + 1; t < start + 4; ++t) Tick(t);
    EXPECT_FALSE(Changed());
    EXPECT_EQ(Recorded().lastChange, std::nullopt) << "not made: not recorded";
    endpoint_.present = true;
    Tick(start + 4);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));
}

// At logon the clock was 35 minutes ahead (a hardware clock another system set): the start
// made the change for 07:30 at 07:35 by that clock. Set back to 07:00 by the time service, the
// change counts as not made, the record says so, and the change comes at 07:30 by the clock,
// in the same run or in one started after the correction.
TEST_F(MissedChange, AStartChangeByAClockThenSetBackIsMadeAtTheRealTime) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "started again at 07:10" : "the same run");
        ASSERT_TRUE(wintest::WriteFileBytes(
            settingsPath_, FileWithRecord(RecordText(2031, 12, 8, 22, 0, 0), RecordText(2031, 12, 8, 7, 30, 0))));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t wrong = CalendarTimeOfLocal(2031, 12, 9, 7, 35, 0);
        StartAt(wrong);
        ASSERT_TRUE(Changed()) << "no change at the start";
        ASSERT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));
        Tick(wrong + 1);

        const int64_t corrected = CalendarTimeOfLocal(2031, 12, 9, 7, 0, 0);
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        Tick(corrected);
        EXPECT_FALSE(Changed());
        EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 8, 7, 30, 0)) << "the record still names today's change";
        EXPECT_EQ(Recorded().lastRun, RecordText(2031, 12, 9, 7, 0, 0));
        const int64_t at = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 0);
        if (restarted) {
            StartAt(at - 20 * 60);
            EXPECT_FALSE(Changed()) << "made at the start after the correction";
        }
        Tick(at - 1);
        EXPECT_FALSE(Changed());
        Tick(at);
        EXPECT_TRUE(Changed()) << "no change at the real time";
        EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));

        // Set back once more, after the change the tick made: it is not made again.
        endpoint_.level = 0.5f;  // the user's own level meanwhile
        endpoint_.Clear();
        Tick(corrected + 60);
        Tick(at - 1);
        Tick(at);
        EXPECT_FALSE(Changed()) << "made a third time";
    }
}

// Started again at 07:10 while the record names today's 07:30 as made (a restart inside the
// hour that repeats when daylight saving ends: 07:30 came, and the clock went back an hour):
// the ticks do not make it again, and the record stays. A record of another day's change
// leaves today's to come.
TEST_F(MissedChange, ARestartBeforeAChangeTheRecordNamesForTodayDoesNotMakeItAgain) {
    const struct {
        const char* name;
        std::string lastChange;
        bool changes;
    } cases[] = {
        {"today's 07:30 made", RecordText(2031, 12, 9, 7, 30, 0), false},
        {"yesterday's 07:30 made", RecordText(2031, 12, 8, 7, 30, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass of the hour ran until 07:45; the second began at 07:00.
        ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(RecordText(2031, 12, 9, 7, 45, 0), c.lastChange)));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t at = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 0);
        StartAt(at - 20 * 60);
        EXPECT_FALSE(Changed()) << "made at the start";
        for (int64_t t = at - 2; t <= at + 1; ++t) Tick(t);
        EXPECT_EQ(Changed(), c.changes);
        EXPECT_EQ(Recorded().lastChange, c.changes ? RecordText(2031, 12, 9, 7, 30, 0) : c.lastChange);
    }
}


}  // namespace
}  // namespace kelvaro
