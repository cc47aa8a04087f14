#include "ui/guide_rules.h"

namespace kelvaro::ui {

std::array<Guide, 2> GuideOrder(uint16_t languageId) {
    constexpr uint16_t kChinese = 0x04;  // LANG_CHINESE, the primary language of every Chinese
    if ((languageId & 0x3FF) == kChinese) return {Guide::Chinese, Guide::English};
    return {Guide::English, Guide::Chinese};
}

}  // namespace kelvaro::ui
