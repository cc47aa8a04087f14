#include "volume/schedule.h"

#include <windows.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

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

// The schedule's workers that have been started and have not yet ended.
std::mutex g_workersLock;
std::condition_variable g_workersEnded;
int g_workers = 0;

void WorkerBegins() {
    std::lock_guard<std::mutex> hold(g_workersLock);
    ++g_workers;
}

void WorkerEnds() {
    {
        std::lock_guard<std::mutex> hold(g_workersLock);
        --g_workers;
    }
    g_workersEnded.notify_all();
}

DWORD WINAPI RunWorker(void* param) {
    WorkerStart start = *static_cast<WorkerStart*>(param);
    delete static_cast<WorkerStart*>(param);
    start.routine(*start.app);
    WorkerEnds();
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

    // Counted before it runs, so that a shutdown beginning now waits for it.
    WorkerBegins();
    auto* start = new WorkerStart{&app, routine};
    win::ScopedHandle thread(::CreateThread(nullptr, 0, &RunWorker, start, 0, nullptr));
    if (!thread) {  // the thread's handle closes here: the count keeps track of it instead
        delete start;
        WorkerEnds();
    }
}

// On the worker: every field read and write below is carried out by the GUI thread, which
// serves it only once the matching tick (and its refresh) has returned.
void ApplyTargetVolume(AppContext& app) {
    if (TextToInt(app.window.Text(Control::目标音量)) > 100)
        app.window.SetText(Control::目标音量, "100");  // its handler saves it
    const int32_t target = TextToInt(app.window.Text(Control::目标音量));
    // Once shutdown has begun the window serves no requests: the reads gave nothing, and the
    // volume is left alone.
    if (!app.window.ServesRequests()) return;
    app.volume.SetVolume(target, 0, false);
}

int ScheduleWorkersRunning() {
    std::lock_guard<std::mutex> hold(g_workersLock);
    return g_workers;
}

bool WaitForScheduleWorkers(uint32_t ms) {
    std::unique_lock<std::mutex> hold(g_workersLock);
    return g_workersEnded.wait_for(hold, std::chrono::milliseconds(ms), [] { return g_workers == 0; });
}

}  // namespace kelvaro
