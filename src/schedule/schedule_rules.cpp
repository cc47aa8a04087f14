#include "schedule/schedule_rules.h"

#include <cstdio>

#include "text/gbk_rules.h"
#include "text/text_to_int_rules.h"

namespace kelvaro {
namespace {

constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the date. The year is counted from 1 March, so that a leap day is
// the last day of its year: the days before a month then grow by 153 every five months.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t monthFromMarch = (month + 9) % 12;
    const int64_t leapDays = FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
    const int64_t daysFromMarch0 = 365 * y + leapDays + (153 * monthFromMarch + 2) / 5 + day - 1;
    return daysFromMarch0 - 719468;  // 0000-03-01 to 1970-01-01
}

// The date of a count of days from 1970-01-01 (the inverse of DaysFromCivil).
void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t DaysInMonth(int64_t year, int64_t month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `digits` decimal digits at the front of the text (at least `digits` when
// orMore), and takes them off it.
std::optional<int64_t> TakeNumber(std::string_view& text, std::size_t digits, bool orMore = false) {
    std::size_t n = 0;
    int64_t value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9' && (orMore ? n < 9 : n < digits)) {
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n < digits) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// The occurrence of the time of day on the reading's date, before or after it; nullopt for a
// time no clock shows (a negative hour, a minute of 60, ...).
std::optional<LocalSeconds> TodaysOccurrence(LocalSeconds now, const TimeOfDay& at) {
    if (at.hour < 0 || at.hour > 23 || at.minute < 0 || at.minute > 59 || at.second < 0 || at.second > 59)
        return std::nullopt;
    const int64_t timeOfDay = int64_t{at.hour} * 3600 + int64_t{at.minute} * 60 + at.second;
    return FloorDiv(now, kDay) * kDay + timeOfDay;
}

// The latest occurrence of the time of day at or before the reading.
std::optional<LocalSeconds> LatestOccurrence(LocalSeconds now, const TimeOfDay& at) {
    const std::optional<LocalSeconds> today = TodaysOccurrence(now, at);
    if (!today) return std::nullopt;
    return *today <= now ? *today : *today - kDay;
}

}  // namespace

std::optional<TimeOfDay> ScheduledTimeOf(std::string_view hour, std::string_view minute,
                                         std::string_view second) {
    if (IsBlankText(hour) && IsBlankText(minute) && IsBlankText(second)) return std::nullopt;
    return TimeOfDay{TextToInt(hour), TextToInt(minute), TextToInt(second)};
}

LocalSeconds LocalSecondsOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t second) {
    return DaysFromCivil(year, month, day) * kDay + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

std::string LocalTimeText(LocalSeconds t) {
    const int64_t days = FloorDiv(t, kDay);
    const int64_t inDay = t - days * kDay;
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(inDay / 3600),
                  static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
    return buffer;
}

std::optional<LocalSeconds> LocalSecondsOfText(std::string_view text) {
    const std::optional<int64_t> year = TakeNumber(text, 4, true);
    if (!year || !TakeChar(text, '-')) return std::nullopt;
    const std::optional<int64_t> month = TakeNumber(text, 2);
    if (!month || !TakeChar(text, '-')) return std::nullopt;
    const std::optional<int64_t> day = TakeNumber(text, 2);
    if (!day || !TakeChar(text, ' ')) return std::nullopt;
    const std::optional<int64_t> hour = TakeNumber(text, 2);
    if (!hour || !TakeChar(text, ':')) return std::nullopt;
    const std::optional<int64_t> minute = TakeNumber(text, 2);
    if (!minute || !TakeChar(text, ':')) return std::nullopt;
    const std::optional<int64_t> second = TakeNumber(text, 2);
    if (!second || !text.empty()) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
        *second > 59)
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day) * kDay + *hour * 3600 + *minute * 60 + *second;
}

std::optional<LocalSeconds> MissedChangeAtStart(LocalSeconds now, std::optional<TimeOfDay> at,
                                                std::optional<LocalSeconds> lastRun,
                                                std::optional<LocalSeconds> lastChange) {
    if (!at || !lastRun) return std::nullopt;
    const std::optional<LocalSeconds> occurrence = LatestOccurrence(now, *at);
    // Today's only: the latest occurrence lies on today's date when it is at or after midnight.
    if (!occurrence || FloorDiv(*occurrence, kDay) != FloorDiv(now, kDay)) return std::nullopt;
    if (*occurrence <= *lastRun || (lastChange && *occurrence <= *lastChange)) return std::nullopt;
    return occurrence;
}

void DailySchedule::Start(LocalSeconds now, int64_t systemTime, std::optional<TimeOfDay> at,
                          std::optional<LocalSeconds> lastRun, std::optional<LocalSeconds> lastChange) {
    recorded_ = lastChange;
    if (at && lastChange && TodaysOccurrence(now, *at) == lastChange) made_ = lastChange;
    const std::optional<LocalSeconds> missed = MissedChangeAtStart(now, at, lastRun, lastChange);
    due_ = missed.has_value();
    followsNow_ = false;
    if (!missed) return;
    made_ = missed;
    startChangeAt_ = systemTime;
    retries_ = kRetryTicks;  // the ticks after the start's try
}

void DailySchedule::Tick(std::optional<LocalSeconds> now, int64_t systemTime, std::optional<TimeOfDay> at) {
    startChangeUndone_ = UndoStartChangeIfClockSetBack(now, systemTime);
    due_ = AdvanceChange(now, at);
    following_ = followTicks_ > 0;
    // A tick that makes the day's change does not count as one of the minute after it.
    followsNow_ = !due_ && AdvanceFollowing(now);
}

ScheduleStep DailySchedule::NextStep(const std::wstring& device) const {
    if (due_) return {ScheduleStep::Kind::MakeChange, {}};
    // Nothing bound now: a later tick looks again. Not known where it landed: see StepTaken.
    if (followsNow_ && !device.empty() && !followed_.empty() && device != followed_)
        return {ScheduleStep::Kind::FollowDevice, device};
    return {};
}

void DailySchedule::StepTaken(const ScheduleStep& step, bool landed, const std::wstring& device) {
    switch (step.kind) {
    case ScheduleStep::Kind::MakeChange:
        if (landed) {
            retries_ = 0;
            followFrom_ = previous_;
            followTicks_ = kFollowSeconds;
            followed_ = device;
        }
        break;
    case ScheduleStep::Kind::FollowDevice:
        if (landed) followed_ = step.device;
        break;
    case ScheduleStep::Kind::Nothing:
        if (followsNow_ && followed_.empty()) followed_ = device;  // the first device seen in the minute
        break;
    }
    due_ = false;
    followsNow_ = false;
}

bool DailySchedule::UndoStartChangeIfClockSetBack(std::optional<LocalSeconds> now, int64_t systemTime) {
    if (!startChangeAt_ || !made_ || !now) return false;
    // Before the occurrence by the wall clock, and before the start by the system's own time:
    // the system's clock was set back (a zone or daylight saving alone moves only the former).
    if (*now >= *made_ || systemTime >= *startChangeAt_) return false;
    made_ = recorded_;
    startChangeAt_.reset();
    retries_ = 0;
    followTicks_ = 0;
    return true;
}

bool DailySchedule::AdvanceChange(std::optional<LocalSeconds> now, std::optional<TimeOfDay> at) {
    if (!at) {
        // The schedule was switched off: nothing waits any more, nothing is followed.
        retries_ = 0;
        followTicks_ = 0;
    }
    if (!now) {
        // No clock: a change that waits is tried on, and still for kRetryTicks ticks at most.
        if (retries_ == 0) return false;
        --retries_;
        return true;
    }
    // Before the first tick nothing is known: only its own second counts.
    const LocalSeconds previous = previous_.value_or(*now - 1);
    previous_ = now;
    if (at) {
        const std::optional<LocalSeconds> occurrence = LatestOccurrence(*now, *at);
        if (occurrence && *occurrence > previous && occurrence != made_) {
            made_ = occurrence;
            startChangeAt_.reset();      // a tick's change: a clock set back later repeats it never
            retries_ = kRetryTicks + 1;  // this tick's try and the retries after it
        }
    }
    if (retries_ == 0) return false;
    --retries_;
    return true;
}

bool DailySchedule::AdvanceFollowing(std::optional<LocalSeconds> now) {
    if (followTicks_ == 0) return false;
    --followTicks_;
    if (now && followFrom_ && (*now < *followFrom_ || *now >= *followFrom_ + kFollowSeconds)) {
        followTicks_ = 0;  // the minute is over (or the clock was set back before it)
        return false;
    }
    return true;
}

}  // namespace kelvaro
