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
class DailySchedule {
public:
    static constexpr int32_t kRetryTicks = 60;
    static constexpr int32_t kFollowSeconds = 60;

    // One tick: the clock's reading (nullopt when it could not be read) and the scheduled time
    // as the fields hold it now (nullopt: none set). Gives whether this tick is to make the
    // change, after its refresh of the current volume.
    bool Tick(std::optional<LocalSeconds> now, std::optional<TimeOfDay> at);

    // What the change this tick made came to: true only when the device took the level. A
    // change that landed starts the minute of following the default device, from this tick's
    // reading.
    void Made(bool done);

    // Asked at each tick after Tick, with the clock's reading and the device bound now (its
    // key; empty when none is bound). Within the minute after the change landed, gives
    // whether the change is to be made on this device: true when it is another device than
    // the one the change last landed on. The first device seen in the minute is taken as that
    // one when FollowedTo was not told of it. The minute ends early when the clock is set
    // back before it began, and after kFollowSeconds ticks when the clock cannot be read.
    bool FollowsTo(std::optional<LocalSeconds> now, const std::wstring& device);
    // The change was made again, on this device (FollowsTo gave true and the device took it),
    // or made the first time on it.
    void FollowedTo(const std::wstring& device);
    // Whether the minute of following may still be on (FollowsTo has ticks of it left): the
    // ticks of that minute ask which device is the default (DefaultDeviceCheck).
    bool Following() const { return followTicks_ > 0; }

    // At a start, before any tick: the clock's reading, the scheduled time and the change the
    // settings file's record names as the last one made (上次调整). When that is today's
    // occurrence, its change was made before this start, and no tick makes it again, though
    // the clock shows a time before it once more (a restart inside the hour that repeats when
    // daylight saving ends). A change of another day, or of another time, counts for nothing.
    void StartFromRecord(LocalSeconds now, std::optional<TimeOfDay> at, std::optional<LocalSeconds> lastChange);

    // The change of this occurrence was made outside a tick (at a start, for a time that came
    // while the program was not running), with what it came to and the system's time then
    // (seconds since 1970 UTC): no tick makes it again, and one that found no device is tried
    // again at the following ticks as a tick's is.
    void MadeOutsideTick(LocalSeconds occurrence, bool done, int64_t systemTime);

    // Asked at each tick before Tick, with the clock's reading and the system's time it was
    // read from. The change made at the start for a missed time counts as not made once the
    // system's clock was set back and the clock shows a time before that occurrence: the
    // clock was wrong at the start (at logon, a hardware clock that another system set, until
    // the time service corrects it). Nothing is tried or followed for it any more, and the
    // tick that passes the occurrence makes it at the real time. A wall clock moved back while
    // the system's time ran on (a change of zone, the end of daylight saving) leaves it made,
    // and so does any clock set back after a change a tick made. Gives whether it counts as
    // not made from now on; LastOccurrence() is then the change made before it, by the record.
    bool ForgetStartChangeIfClockSetBack(std::optional<LocalSeconds> now, int64_t systemTime);

    // The occurrence whose change was last made (or is being tried), if any.
    std::optional<LocalSeconds> LastOccurrence() const { return made_; }

private:
    std::optional<LocalSeconds> previous_;  // the reading of the last tick
    std::optional<LocalSeconds> made_;      // the occurrence that last made the change
    std::optional<LocalSeconds> recorded_;  // the last change the record named at the start
    std::optional<int64_t> startChangeAt_;  // the system's time of a change made at the start
    int32_t retries_ = 0;                   // ticks left to try a change that did not land
    std::optional<LocalSeconds> followFrom_;  // the reading of the tick the change landed in
    int32_t followTicks_ = 0;               // ticks left of the minute of following
    std::wstring followed_;                 // the device the change last landed on; empty: not known
};

}  // namespace kelvaro
