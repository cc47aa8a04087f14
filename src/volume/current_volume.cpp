#include "volume/current_volume.h"

#include <string>

#include "text/text_to_int_rules.h"
#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

using ui::Control;

void RefreshCurrentVolume(AppContext& app) {
    const int32_t v = app.volume.GetVolume();
    app.window.SetText(Control::当前, std::to_string(v));  // runs OnCurrentVolumeChanged
}

void OnCurrentVolumeChanged(AppContext& app) {
    if (TextToInt(app.window.Text(Control::当前)) > 100)
        app.window.SetText(Control::当前, "100");  // runs this handler again, nested
    const int32_t n = TextToInt(app.window.Text(Control::当前));
    app.volume.SetVolume(n, 0, false);
}

}  // namespace kelvaro
