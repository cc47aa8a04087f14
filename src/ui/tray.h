// The main window's one notification-area icon, put up with the window's own icon, and the
// homepage button. What a click on the icon and the minimize button do, and when the icon is
// shown, is the program's (app/tray_actions.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/scoped.h"

namespace kelvaro::ui {

class TrayIcon {
public:
    explicit TrayIcon(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    // Adds, changes or removes the icon: icon bytes (an ICO image set) and tip, or none to
    // remove. The previous icon handle is destroyed on every change or removal.
    void Set(const std::vector<uint8_t>* iconBytes, const std::string* tip);
    void Remove() { Set(nullptr, nullptr); }
    bool Shown() const { return static_cast<bool>(icon_); }

    // The notification area was made anew (Explorer restarted): a shown icon is added again.
    void Restore();

private:
    HWND owner_ = nullptr;
    win::ScopedIcon icon_;
    std::string tip_;
};

// Clicked handler of the homepage button: the maker's page in the default browser.
void OpenHomepage();

}  // namespace kelvaro::ui
