// The tray icon's fixed values and the meaning of its callback messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvaro {

inline constexpr uint32_t kTrayIconId = 100;
inline constexpr uint32_t kTrayCallbackMessage = 0x8064;  // WM_APP + 100
inline constexpr std::size_t kTrayTipMaxBytes = 62;

// Gives the tray event kind of a callback's mouse message (1 left, 2 double, 3 right) or nullopt.
std::optional<int32_t> TrayEventKind(uint32_t mouseMessage);

}  // namespace kelvaro
