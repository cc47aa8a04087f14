// The tray icon's fixed values and the meaning of its callback messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvaro {

inline constexpr uint32_t kTrayIconId = 100;
inline constexpr uint32_t kTrayCallbackMessage = 0x8064;  // WM_APP + 100
inline constexpr std::size_t kTrayTipMaxBytes = 62;

// The kinds of tray event: the clicks on the icon.
inline constexpr int32_t kTrayLeftClick = 1;
inline constexpr int32_t kTrayDoubleClick = 2;
inline constexpr int32_t kTrayRightClick = 3;

// Gives the tray event kind of a callback's mouse message or nullopt.
std::optional<int32_t> TrayEventKind(uint32_t mouseMessage);

// Whether a tray event of that kind brings the hidden window back: every click does (a right
// click too: the program shows no menu at its icon).
bool RestoresHiddenWindow(int32_t kind);

}  // namespace kelvaro
