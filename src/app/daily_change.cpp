#include "app/daily_change.h"

#include "app/field_bound.h"
#include "app/run_record.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

namespace {

// The change itself. Gives SetMasterVolume's result: -1 when no device could be bound, else
// the endpoint's HRESULT.
int32_t ApplyTargetVolume(AppContext& app) {
    const int32_t target = BoundFieldFromAbove(app.window, Control::目标音量, 100);  // its handler saves it
    return app.volume.SetMasterVolume(target);
}

// Only a set the device took makes the change; a refused one is tried again like a missing device.
bool TargetVolumeLanded(int32_t result) { return result >= 0; }

}  // namespace

std::optional<TimeOfDay> ScheduledTimeInFields(const AppContext& app) {
    return ScheduledTimeOf(app.window.Text(Control::编辑框_时), app.window.Text(Control::编辑框_分),
                           app.window.Text(Control::编辑框_秒));
}

void MakeDueChange(AppContext& app) {
    const ScheduleStep step = app.schedule.NextStep(app.volume.BoundDevice());
    const bool landed = step.kind != ScheduleStep::Kind::Nothing && TargetVolumeLanded(ApplyTargetVolume(app));
    app.schedule.StepTaken(step, landed, app.volume.BoundDevice());
    if (landed && step.kind == ScheduleStep::Kind::MakeChange) RecordChangeMade(app);
}

}  // namespace kelvaro
