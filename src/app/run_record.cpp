#include "app/run_record.h"

#include "volume/local_clock.h"

namespace kelvaro {

std::optional<LocalSeconds> LocalNow(const AppContext& app) {
    return LocalClockOf(app.scheduleClock ? app.scheduleClock() : SystemCalendarTime());
}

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

}  // namespace kelvaro
