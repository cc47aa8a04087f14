#include "volume/schedule_rules.h"

#include "text/text_to_int_rules.h"

namespace kelvaro {
namespace {

// Gives whether the GBK text holds nothing but blanks (also when it is empty).
bool IsBlank(std::string_view gbk) {
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) continue;
        if (c == 0xA1 && i + 1 < gbk.size() && static_cast<unsigned char>(gbk[i + 1]) == 0xA1) {
            ++i;  // the full-width space
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

std::optional<TimeOfDay> ScheduledTimeOf(std::string_view hour, std::string_view minute,
                                         std::string_view second) {
    if (IsBlank(hour) && IsBlank(minute) && IsBlank(second)) return std::nullopt;
    return TimeOfDay{TextToInt(hour), TextToInt(minute), TextToInt(second)};
}

}  // namespace kelvaro
