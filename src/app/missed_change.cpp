#include "app/missed_change.h"

#include "app/run_record.h"
#include "app/schedule_tick.h"
#include "schedule/local_clock.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {
namespace {

std::optional<LocalSeconds> ReadingOf(const std::optional<std::string>& text) {
    return text ? LocalSecondsOfText(*text) : std::nullopt;
}

}  // namespace

void MakeMissedChange(AppContext& app, const RunRecord& recorded) {
    using ui::Control;
    const int64_t systemNow = SystemNow(app);
    const std::optional<LocalSeconds> now = LocalClockOf(systemNow);
    if (!now) return;
    const std::optional<TimeOfDay> at = ScheduledTimeOf(
        app.window.Text(Control::编辑框_时), app.window.Text(Control::编辑框_分), app.window.Text(Control::编辑框_秒));
    const std::optional<LocalSeconds> lastChange = ReadingOf(recorded.lastChange);
    app.schedule.StartFromRecord(*now, at, lastChange);  // today's change, made before this start
    const std::optional<LocalSeconds> missed = MissedChangeAtStart(*now, at, ReadingOf(recorded.lastRun), lastChange);
    if (!missed) return;
    const bool landed = TargetVolumeLanded(ApplyTargetVolume(app));
    app.schedule.MadeOutsideTick(*missed, landed, systemNow);
    if (landed) {
        app.schedule.FollowedTo(app.volume.BoundDevice());
        RecordChangeMade(app);
    }
}

}  // namespace kelvaro
