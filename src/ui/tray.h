// The main window's one notification-area icon, put up with the window's own icon. What a
// click on the icon and the minimize button do, and when the icon is shown, is the program's
// (app/tray_actions.h).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/scoped.h"

namespace kelvaro::ui {

// The shell's Shell_NotifyIconW, or a stand-in of the tests.
using ShellNotify = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAW* data);

// The image of that size (in pixels) of an ICO file's bytes, or the smallest larger one made
// that small; none when the bytes hold no usable image.
win::ScopedIcon IconOfSize(const std::vector<uint8_t>& icoBytes, int size);

class TrayIcon {
public:
    explicit TrayIcon(HWND owner = nullptr, ShellNotify shell = nullptr);
    void SetOwner(HWND owner) { owner_ = owner; }

    // Adds or changes the icon: icon bytes (an ICO image set) and tip (GBK, cut to 62 bytes).
    // The icon is made at the system's small-icon size for the system DPI, at which the
    // notification area is drawn; bytes that give no icon remove it. The previous icon handle
    // is destroyed on every change or removal.
    void Show(const std::vector<uint8_t>& iconBytes, const std::string& tip);
    void Remove();
    // A balloon at the icon (NIF_INFO, with the warning icon), which the user closes or the
    // shell lets go after a while. Shown at once when the shell has the icon, otherwise as soon
    // as it takes it (offered again once a second); a removal of the icon drops it. Title and
    // text are cut to the shell's 63 and 255 code units.
    void ShowBalloon(const std::wstring& title, const std::wstring& text);
    // The icon is wanted (shown, not removed since), whether or not the shell took it.
    bool Shown() const { return static_cast<bool>(icon_); }

    // The notification area was made anew (Explorer restarted): a shown icon is added again.
    void Restore();
    // A wanted icon that the shell refused (its notification area not ready yet, as at
    // logon) is offered again; called once a second.
    void RetryIfMissing();

private:
    bool Offer(bool modifyFirst);
    void Replace(win::ScopedIcon fresh, const std::string& tip);
    void SendWaitingBalloon();

    HWND owner_ = nullptr;
    ShellNotify shell_;
    win::ScopedIcon icon_;
    std::string tip_;
    bool inArea_ = false;
    std::wstring balloonTitle_;
    std::wstring balloonText_;  // empty: no balloon waiting
};

}  // namespace kelvaro::ui
