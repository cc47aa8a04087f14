#include "volume/current_volume.h"

#include <string>

#include "text/text_to_int_rules.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

namespace {

// What 当前 shows for a volume that is not known.
constexpr int32_t kUnknownVolume = -1;

// The reading a refresh is showing, while its write of 当前 runs the field's handler; null
// otherwise. GUI thread only, as the field is.
const VolumeReading* refreshing = nullptr;

}  // namespace

void RefreshCurrentVolume(AppContext& app) {
    const VolumeReading reading = app.volume.ReadVolume();
    const VolumeReading* outer = refreshing;
    refreshing = &reading;
    app.window.SetText(Control::当前, std::to_string(reading.percent));  // runs OnCurrentVolumeChanged
    refreshing = outer;
}

void OnCurrentVolumeChanged(AppContext& app) {
    if (TextToInt(app.window.Text(Control::当前)) > 100)
        app.window.SetText(Control::当前, "100");  // runs this handler again, nested
    const int32_t n = TextToInt(app.window.Text(Control::当前));
    if (n == kUnknownVolume) return;  // nothing to set: a failure is never written as a level
    if (refreshing && n == refreshing->percent) {
        app.volume.ReapplyVolume(*refreshing);  // only to the device it was read from
        return;
    }
    app.volume.SetVolume(n, 0, false);
}

}  // namespace kelvaro
