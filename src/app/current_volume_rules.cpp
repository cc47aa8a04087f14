#include "app/current_volume_rules.h"

#include <string>

#include "text/text_to_int_rules.h"
#include "volume/volume_rules.h"

namespace kelvaro {

namespace {
// What 当前 shows, and what its handler sets nothing for: the volume is not known.
constexpr int32_t kUnknownVolume = -1;
}  // namespace

bool RefreshLeavesField(std::string_view text, int32_t volume, bool userTyping) {
    if (text == std::to_string(volume)) return true;
    if (!userTyping) return false;
    if (volume == kUnknownVolume) return true;  // nothing to show in place of what is typed
    const int32_t typed = TextToInt(text);
    return typed != kUnknownVolume && ClampPercent(typed) == volume;
}

}  // namespace kelvaro
