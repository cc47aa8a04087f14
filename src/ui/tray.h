// The main window's one notification-area icon, put up with the window's own icon, and the
// homepage button. What a click on the icon and the minimize button do, and when the icon is
// shown, is the program's (app/tray_actions.h).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/scoped.h"

namespace kelvaro::ui {

// The shell's Shell_NotifyIconA, or a stand-in of the tests.
using ShellNotify = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAA* data);
// The shell's Shell_NotifyIconW (the balloon's text holds a path, which stays UTF-16), or a
// stand-in of the tests.
using ShellNotifyW = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAW* data);

class TrayIcon {
public:
    explicit TrayIcon(HWND owner = nullptr, ShellNotify shell = nullptr, ShellNotifyW shellW = nullptr);
    void SetOwner(HWND owner) { owner_ = owner; }

    // Adds or changes the icon: icon bytes (an ICO image set) and tip. The icon is made at the
    // system's small-icon size for `dpi` (0: the system DPI, at which the notification area is
    // drawn); bytes that give no icon remove it. The previous icon handle is destroyed on
    // every change or removal.
    void Show(const std::vector<uint8_t>& iconBytes, const std::string& tip, int dpi = 0);
    void Remove();
    // A balloon at the icon (NIF_INFO, with the warning icon), which the user closes or the
    // shell lets go after a while. Shown at once when the shell has the icon, otherwise as soon
    // as it takes it (offered again once a second); a removal of the icon drops it. Title and
    // text are cut to the shell's 63 and 255 code units.
    void ShowBalloon(const std::wstring& title, const std::wstring& text);
    bool BalloonWaiting() const { return !balloonText_.empty(); }
    // The icon is wanted (shown, not removed since), whether or not the shell took it.
    bool Shown() const { return static_cast<bool>(icon_); }
    // The shell accepted the wanted icon the last time it was asked.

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
    ShellNotifyW shellW_;
    win::ScopedIcon icon_;
    std::string tip_;
    bool inArea_ = false;
    std::wstring balloonTitle_;
    std::wstring balloonText_;  // empty: no balloon waiting
};

// Clicked handler of the homepage button: the maker's page (GBK) in the default browser when
// there is one; otherwise the user guide beside the exe in the user's UI language (使用说明.txt
// for Chinese, README.txt for any other, each falling back to the other where it is missing),
// opened with the shell. `runDirectory` is the exe's folder.
void OpenHomepage(const char* homepage, const std::wstring& runDirectory);

}  // namespace kelvaro::ui
