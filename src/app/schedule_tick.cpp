#include "app/schedule_tick.h"

#include "app/current_volume_field.h"
#include "app/field_bound.h"
#include "app/run_record.h"
#include "schedule/local_clock.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

void OnScheduleTick(AppContext& app) {
    // Binding that keeps failing may be the audio service's restart: the enumerator is made
    // anew, once a tick at most.
    app.volume.RenewIfBindingKeepsFailing();
    // The fields as they stand at this tick; while the three time fields are blank no time is set.
    const std::optional<TimeOfDay> at = ScheduledTimeOf(
        app.window.Text(Control::编辑框_时), app.window.Text(Control::编辑框_分), app.window.Text(Control::编辑框_秒));
    const int64_t now = SystemNow(app);
    const std::optional<LocalSeconds> reading = LocalClockOf(now);
    // A change made at the start by a clock that was wrong then: made at the real time.
    if (app.schedule.ForgetStartChangeIfClockSetBack(reading, now)) RecordChangeNotMade(app);
    const bool changeDue = app.schedule.Tick(reading, at);
    // In the minute after the change and the minute after a resume, a new default device is
    // not only waited for: the tick asks which one it is, and binds it when it is another.
    if (app.deviceCheck.AtTick(app.schedule.Following())) app.volume.RebindIfDefaultMoved();
    // 当前 shows the volume before the change; the change comes after, so the refresh does not
    // undo it, and the next tick shows it. The refresh also binds a new default device.
    RefreshCurrentVolume(app);
    if (changeDue) {
        const bool landed = TargetVolumeLanded(ApplyTargetVolume(app));
        app.schedule.Made(landed);
        if (landed) {
            app.schedule.FollowedTo(app.volume.BoundDevice());
            RecordChangeMade(app);
        }
        return;
    }
    // In the minute after the change, a new default device (a headset back after a wake-up)
    // gets it too.
    const std::wstring device = app.volume.BoundDevice();
    if (app.schedule.FollowsTo(reading, device) && TargetVolumeLanded(ApplyTargetVolume(app)))
        app.schedule.FollowedTo(device);
}

void OnResumedFromSleep(AppContext& app) { app.deviceCheck.Resumed(); }

int32_t ApplyTargetVolume(AppContext& app) {
    const int32_t target = BoundFieldFromAbove(app.window, Control::目标音量, 100);  // its handler saves it
    return app.volume.SetMasterVolume(target);
}

bool TargetVolumeLanded(int32_t result) { return result >= 0; }

}  // namespace kelvaro
