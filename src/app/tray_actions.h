// What the minimize button and a click on the tray icon do: the window goes to the tray and
// comes back from it, placed, fading in, with 当前 refreshed.
#pragma once

#include <cstdint>

#include "app/app_context.h"

namespace kelvaro {

// Puts up the tray icon with the window's Icon and the tip "Kelvaro".
void ShowTrayIcon(AppContext& app);

// Clicked handler of 最小化: tray icon up, minimize, hide.
void MinimizeToTray(AppContext& app);

// Tray-event handler, with the kind of click the icon reported (ui/tray_rules.h): a shown
// window is hidden (not minimized) whatever the kind; a hidden one is restored by every click
// (left, double, right). While the close question is up, the question is brought to the front
// instead.
void OnTrayEvent(AppContext& app, int32_t kind);

// Brings the window back from the tray: centred, fading in, shown, 当前 refreshed.
void RestoreFromTray(AppContext& app);

}  // namespace kelvaro
