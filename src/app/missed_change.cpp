#include "app/missed_change.h"

#include "app/daily_change.h"
#include "schedule/local_clock.h"

namespace kelvaro {
namespace {

std::optional<LocalSeconds> ReadingOf(const std::optional<std::string>& text) {
    return text ? LocalSecondsOfText(*text) : std::nullopt;
}

}  // namespace

void MakeMissedChange(AppContext& app, const RunRecord& recorded) {
    const int64_t systemNow = CalendarTimeNow(app.scheduleClock);
    const std::optional<LocalSeconds> now = LocalClockOf(systemNow);
    if (!now) return;
    app.schedule.Start(*now, systemNow, ScheduledTimeInFields(app), ReadingOf(recorded.lastRun),
                       ReadingOf(recorded.lastChange));
    MakeDueChange(app);
}

}  // namespace kelvaro
