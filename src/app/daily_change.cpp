#include "app/daily_change.h"

#include "app/field_bound.h"
#include "app/run_record.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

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

int32_t ApplyTargetVolume(AppContext& app) {
    const int32_t target = BoundFieldFromAbove(app.window, Control::目标音量, 100);  // its handler saves it
    return app.volume.SetMasterVolume(target);
}

bool TargetVolumeLanded(int32_t result) { return result >= 0; }

}  // namespace kelvaro
