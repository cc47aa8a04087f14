// Which user guide the help button opens: the one in the user's language first.
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro::ui {

enum class Guide : uint8_t { Chinese, English };  // 使用说明.txt and README.txt

// The guides beside the exe in the order they are tried, for a user whose UI language is
// `languageId` (a Windows LANGID, as GetUserDefaultUILanguage gives it): the Chinese guide
// first for any Chinese, the English one first for every other language; each falls back to
// the other when it is missing.
std::array<Guide, 2> GuideOrder(uint16_t languageId);

}  // namespace kelvaro::ui
