// What the schedule's three time fields mean, and when a tick makes the day's change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

struct TimeOfDay {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Gives the time the hour, minute and second fields set. While all three are blank (empty,
// or nothing but white space 0x09..0x0D, 0x20 and the full-width space A1A1) no time is set:
// nullopt, and the schedule does not fire. Once any of them holds anything else, each is read
// with TextToInt, so "7", "", "" is 07:00:00 and "0", "", "" is midnight.
std::optional<TimeOfDay> ScheduledTimeOf(std::string_view hour, std::string_view minute,
                                         std::string_view second);

// A reading of the local wall clock as one number: the seconds from 1970-01-01 00:00:00 to the
// date and time the clock shows, counting every day as 86,400 seconds. A change of time zone,
// of daylight saving or of the clock itself moves it as it moves the clock on the wall.
using LocalSeconds = int64_t;

// The reading of a local date and time (proleptic Gregorian calendar; any year).
LocalSeconds LocalSecondsOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t second);

// A reading as text a person reads, "2026-12-25 07:30:00" (year of four digits, or more), and
// back: nullopt for any other text (a date or time no calendar has, blanks, a sign, ...).
std::string LocalTimeText(LocalSeconds t);
std::optional<LocalSeconds> LocalSecondsOfText(std::string_view text);

// The day's change that came while the program was not running: at a start, the occurrence of
// the scheduled time today (never an earlier day's) to be made now, when it has come by now and
// came after both the program's last recorded run here and the last change it made. Nothing
// without a record of a run (a file no run of the program has seen) or without a time set.
std::optional<LocalSeconds> MissedChangeAtStart(LocalSeconds now, std::optional<TimeOfDay> at,
                                                std::optional<LocalSeconds> lastRun,
                                                std::optional<LocalSeconds> lastChange);

// What is to be done now about the day's change, at a tick or at a start.
struct ScheduleStep {
    enum class Kind {
        Nothing,
        MakeChange,    // make the day's change (or try again one that did not land)
        FollowDevice,  // make it again, on `device`: a new default in the minute after it landed
    };
    Kind kind = Kind::Nothing;
    std::wstring device;  // FollowDevice only
};

// The day's change, tick by tick. A tick makes it when the scheduled time of day was passed
// since the previous tick: the previous tick read the clock before one of its occurrences and
// this tick reads it at or after it, however long the gap (a late tick, a stalled program, a
// clock or zone moved forward, a computer asleep for days) and once for the whole gap. An
// occurrence makes the change once: a clock set back over it does not make it again (only a
// change made at the start by a clock that was wrong then is made again, at its time). The
// first tick knows nothing of the time before it and makes the change only in the scheduled
// second itself. A change that did not land (no device to make it on, or the device refused
// the level) is tried again at each of the following ticks, kRetryTicks times at most, also
// while the clock cannot be read.
//
// Once made, the change follows the default playback device for kFollowSeconds: a headset
// that comes back seconds after a wake-up and becomes the default gets the change too, once.
// After that minute a new default keeps its own level.
//
// Start and Tick take the clock, and StepTaken what the step NextStep gave came to; nothing
// else changes the state, and NextStep and the other questions only read it.
class DailySchedule {
public:
    static constexpr int32_t kRetryTicks = 60;
    static constexpr int32_t kFollowSeconds = 60;

    // At a start, before any tick: the clock's reading, the system's time it was read from
    // (seconds since 1970 UTC), the scheduled time, and the run and the change the settings
    // file's record names as the last ones (上次运行, 上次调整; nullopt: none, or no date).
    // When the record names today's occurrence as the change made, it was made before this
    // start, and no tick makes it again, though the clock shows a time before it once more (a
    // restart inside the hour that repeats when daylight saving ends); a change of another day,
    // or of another time, counts for nothing. When today's change came while the program was
    // not running (MissedChangeAtStart), it is to be made now (NextStep), and no tick makes it
    // again; one that found no device is tried again at the following ticks as a tick's is.
    void Start(LocalSeconds now, int64_t systemTime, std::optional<TimeOfDay> at,
               std::optional<LocalSeconds> lastRun, std::optional<LocalSeconds> lastChange);

    // One tick, before its refresh of the current volume: the clock's reading (nullopt when it
    // could not be read), the system's time it was read from, and the scheduled time as the
    // fields hold it now (nullopt: none set). Switching the schedule off drops a change that
    // waits and ends the minute of following.
    //
    // A change made at the start counts as not made once the system's clock was set back and
    // the clock shows a time before that occurrence: the clock was wrong at the start (at
    // logon, a hardware clock that another system set, until the time service corrects it).
    // Nothing is tried or followed for it any more, and the tick that passes the occurrence
    // makes it at the real time. A wall clock moved back while the system's time ran on (a
    // change of zone, the end of daylight saving) leaves it made, and so does any clock set
    // back after a change a tick made. StartChangeUndone() tells the tick that found so.
    //
    // The minute of following ends early when the clock is set back before it began, and
    // after kFollowSeconds ticks when the clock cannot be read.
    void Tick(std::optional<LocalSeconds> now, int64_t systemTime, std::optional<TimeOfDay> at);

    // What is to be done now, after the tick's refresh (or at the start), with the device
    // bound now (its key; empty when none is bound): make the day's change; in the minute after
    // it landed, make it again on this device when it is another one than the device it last
    // landed on; else nothing.
    ScheduleStep NextStep(const std::wstring& device) const;

    // What the step NextStep gave came to: whether the device took the level, and the device
    // bound after it. A change that landed starts the minute of following the default device,
    // from this tick's reading, on that device; when none was known (empty), the first device
    // bound at a later tick of the minute is taken as it. The step is then done: NextStep
    // gives nothing until the next tick.
    void StepTaken(const ScheduleStep& step, bool landed, const std::wstring& device);

    // Whether this tick found the change made at the start counted as not made (see Tick):
    // the change made before it is then the one the record named at the start.
    bool StartChangeUndone() const { return startChangeUndone_; }
    std::optional<LocalSeconds> RecordedAtStart() const { return recorded_; }

    // Whether the minute of following may still be on at this tick: its ticks ask which device
    // is the default (DefaultDeviceCheck).
    bool Following() const { return following_; }

    // The occurrence whose change was last made (or is being tried), if any.
    std::optional<LocalSeconds> LastOccurrence() const { return made_; }

private:
    // The three parts of a tick; each gives what it found: the start's change undone, the
    // change due, a tick of the minute of following.
    bool UndoStartChangeIfClockSetBack(std::optional<LocalSeconds> now, int64_t systemTime);
    bool AdvanceChange(std::optional<LocalSeconds> now, std::optional<TimeOfDay> at);
    bool AdvanceFollowing(std::optional<LocalSeconds> now);

    std::optional<LocalSeconds> previous_;  // the reading of the last tick
    std::optional<LocalSeconds> made_;      // the occurrence that last made the change
    std::optional<LocalSeconds> recorded_;  // the last change the record named at the start
    std::optional<int64_t> startChangeAt_;  // the system's time of a change made at the start
    int32_t retries_ = 0;                   // ticks left to try a change that did not land
    std::optional<LocalSeconds> followFrom_;  // the reading of the tick the change landed in
    int32_t followTicks_ = 0;               // ticks left of the minute of following
    std::wstring followed_;                 // the device the change last landed on; empty: not known
    // What the last tick (or the start) found, until the step is taken.
    bool due_ = false;                 // the change is to be made
    bool followsNow_ = false;          // a tick of the minute of following
    bool following_ = false;           // the minute of following was on at the tick
    bool startChangeUndone_ = false;   // the tick counted the start's change as not made
};

}  // namespace kelvaro
