#include "app/run_record.h"

#include "schedule/local_clock.h"

namespace kelvaro {

void StartRunRecord(AppContext& app) {
    const std::optional<LocalSeconds> now = LocalNow(app.scheduleClock);
    if (now) app.settings.RecordRun(LocalTimeText(*now));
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
