#include "app/schedule_tick.h"

#include "app/current_volume_field.h"
#include "app/run_record.h"
#include "text/text_to_int_rules.h"
#include "ui/main_window.h"
#include "volume/local_clock.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

void OnScheduleTick(AppContext& app) {
    // The fields as they stand at this tick; while the three time fields are blank no time is set.
    const std::optional<TimeOfDay> at = ScheduledTimeOf(
        app.window.Text(Control::编辑框_时), app.window.Text(Control::编辑框_分), app.window.Text(Control::编辑框_秒));
    const int64_t now = app.scheduleClock ? app.scheduleClock() : SystemCalendarTime();
    const bool changeDue = app.schedule.Tick(LocalClockOf(now), at);
    // 当前 shows the volume before the change; the change comes after, so the refresh does not
    // undo it, and the next tick shows it.
    RefreshCurrentVolume(app);
    if (!changeDue) return;
    const bool done = ApplyTargetVolume(app) != -1;
    app.schedule.Made(done);
    if (done) RecordChangeMade(app);
}

int32_t ApplyTargetVolume(AppContext& app) {
    if (TextToInt(app.window.Text(Control::目标音量)) > 100)
        app.window.SetText(Control::目标音量, "100");  // its handler saves it
    const int32_t target = TextToInt(app.window.Text(Control::目标音量));
    return app.volume.SetVolume(target, 0, false);
}

}  // namespace kelvaro
