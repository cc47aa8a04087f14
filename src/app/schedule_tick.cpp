#include "app/schedule_tick.h"

#include "app/current_volume_field.h"
#include "app/daily_change.h"
#include "app/run_record.h"
#include "schedule/local_clock.h"
#include "volume/volume_controller.h"

namespace kelvaro {

void OnScheduleTick(AppContext& app) {
    // Binding that keeps failing may be the audio service's restart: the enumerator is made
    // anew, once a tick at most.
    app.volume.RenewIfBindingKeepsFailing();
    // The fields and the clock as they stand at this tick.
    const int64_t now = CalendarTimeNow(app.scheduleClock);
    app.schedule.Tick(LocalClockOf(now), now, ScheduledTimeInFields(app));
    // A change made at the start by a clock that was wrong then: made at the real time.
    if (app.schedule.StartChangeUndone()) RecordChangeNotMade(app);
    // In the minute after the change and the minute after a resume, a new default device is
    // not only waited for: the tick asks which one it is, and binds it when it is another.
    if (app.deviceCheck.AtTick(app.schedule.Following())) app.volume.RebindIfDefaultMoved();
    // 当前 shows the volume before the change; the change comes after, so the refresh does not
    // undo it, and the next tick shows it. The refresh also binds a new default device, which
    // in the minute after the change gets it too (a headset back after a wake-up).
    RefreshCurrentVolume(app);
    MakeDueChange(app);
}

void OnResumedFromSleep(AppContext& app) { app.deviceCheck.Resumed(); }

}  // namespace kelvaro
