#include "app/run_record.h"

#include "schedule/local_clock.h"

namespace kelvaro {

int64_t SystemNow(const AppContext& app) { return app.scheduleClock ? app.scheduleClock() : SystemCalendarTime(); }

std::optional<LocalSeconds> LocalNow(const AppContext& app) { return LocalClockOf(SystemNow(app)); }

void StartRunRecord(AppContext& app) {
    if (const std::optional<LocalSeconds> now = LocalNow(app)) app.settings.RecordRun(LocalTimeText(*now));
}

void NoteRunTime(AppContext& app) {
    if (app.settings.Recording()) StartRunRecord(app);
}

void SaveRunRecord(AppContext& app) {
    NoteRunTime(app);
    app.settings.SaveRecord();
}

void RecordChangeMade(AppContext& app) {
    if (!app.settings.Recording()) return;
    if (const std::optional<LocalSeconds> made = app.schedule.LastOccurrence())
        app.settings.RecordChange(LocalTimeText(*made));
    SaveRunRecord(app);
}

void RecordChangeNotMade(AppContext& app) {
    if (!app.settings.Recording()) return;
    const std::optional<LocalSeconds> before = app.schedule.RecordedAtStart();
    app.settings.RecordChange(before ? LocalTimeText(*before) : std::string());
    SaveRunRecord(app);
}

}  // namespace kelvaro
