#include "volume/schedule.h"

#include <windows.h>

#include <time.h>

#include "text/text_to_int_rules.h"
#include "ui/main_window.h"
#include "volume/current_volume.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

using ui::Control;

struct WorkerStart {
    AppContext* app;
    void (*routine)(AppContext&);
};

DWORD WINAPI RunWorker(void* param) {
    WorkerStart start = *static_cast<WorkerStart*>(param);
    delete static_cast<WorkerStart*>(param);
    start.routine(*start.app);
    return 0;
}

}  // namespace

void OnScheduleTick(AppContext& app) {
    // While the three time fields are blank no time is set, and nothing fires.
    const std::optional<TimeOfDay> at = ScheduledTimeOf(
        app.window.Text(Control::编辑框_时), app.window.Text(Control::编辑框_分), app.window.Text(Control::编辑框_秒));
    if (at) RunAtTime(app, at->hour, at->minute, at->second, &ApplyTargetVolume);
    RefreshCurrentVolume(app);
}

int64_t SystemCalendarTime() { return _time64(nullptr); }

std::optional<TimeOfDay> LocalTimeOf(int64_t calendarTime) {
    const __time64_t t = calendarTime;
    struct tm local {};
    if (_localtime64_s(&local, &t) != 0) return std::nullopt;
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

void RunAtTime(AppContext& app, int32_t hour, int32_t minute, int32_t second,
               void (*routine)(AppContext&)) {
    const std::optional<TimeOfDay> local =
        LocalTimeOf(app.scheduleClock ? app.scheduleClock() : SystemCalendarTime());
    if (!local || *local != TimeOfDay{hour, minute, second}) return;

    auto* start = new WorkerStart{&app, routine};
    win::ScopedHandle thread(::CreateThread(nullptr, 0, &RunWorker, start, 0, nullptr));
    if (!thread) delete start;  // nobody waits for or keeps the thread: its handle closes here
}

// On the worker: every field read and write below is carried out by the GUI thread, which
// serves it only once the matching tick (and its refresh) has returned.
void ApplyTargetVolume(AppContext& app) {
    if (TextToInt(app.window.Text(Control::目标音量)) > 100)
        app.window.SetText(Control::目标音量, "100");  // its handler saves it
    const int32_t target = TextToInt(app.window.Text(Control::目标音量));
    app.volume.SetVolume(target, 0, false);
}

}  // namespace kelvaro
