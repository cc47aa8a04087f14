#include "app/current_volume_field.h"

#include <string>

#include "app/current_volume_rules.h"
#include "app/field_bound.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

namespace {

// What 当前 shows for a volume that is not known.
constexpr int32_t kUnknownVolume = -1;

}  // namespace

void RefreshCurrentVolume(AppContext& app) {
    const VolumeReading reading = app.volume.ReadVolume();
    // A field that already shows the volume keeps its text, caret and selection, and so does
    // one the user is typing in while the volume cannot be read.
    if (!RefreshLeavesField(app.window.Text(Control::当前), reading.percent, app.window.HasFocus(Control::当前)))
        app.window.ShowText(Control::当前, std::to_string(reading.percent));
    // Keeps the device at the level shown; a level read from one device is never written to
    // another, and an unknown one is written nowhere.
    app.volume.ReapplyVolume(reading);
}

void OnCurrentVolumeChanged(AppContext& app) {
    const int32_t n = BoundFieldFromAbove(app.window, Control::当前, 100);  // 101 and up: 100, nested
    if (n == kUnknownVolume) return;  // nothing to set: a failure is never written as a level
    app.volume.SetMasterVolume(n);
}

}  // namespace kelvaro
