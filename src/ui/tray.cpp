#include "ui/tray.h"

#include <shellapi.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "ui/dpi.h"
#include "ui/ico_rules.h"
#include "ui/tray_rules.h"

namespace kelvaro::ui {
namespace {

// The record's original layout, without the later versions' fields, which every shell version
// takes.
constexpr DWORD kNotifyIconDataSize = NOTIFYICONDATAW_V1_SIZE;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;  // 7

NOTIFYICONDATAW Record(HWND owner, HICON icon, const std::string& tip) {
    NOTIFYICONDATAW nid;
    std::memset(&nid, 0, sizeof nid);
    nid.cbSize = kNotifyIconDataSize;
    nid.hWnd = owner;
    nid.uID = kTrayIconId;
    if (icon) {
        nid.uFlags = kTrayFlags;
        nid.uCallbackMessage = kTrayCallbackMessage;
        nid.hIcon = icon;
        // Cut as GBK bytes, then converted: 62 bytes are never more than 62 UTF-16 units.
        ToUtf16(CutToBytes(tip, kTrayTipMaxBytes)).copy(nid.szTip, std::size(nid.szTip) - 1);
    }
    return nid;
}

}  // namespace

win::ScopedIcon IconOfSize(const std::vector<uint8_t>& icoBytes, int size) {
    const auto image = FindIcoImageAtLeast(icoBytes.data(), icoBytes.size(), size);
    if (!image) return win::ScopedIcon();
    return win::ScopedIcon(::CreateIconFromResourceEx(const_cast<uint8_t*>(icoBytes.data() + image->offset),
                                                      static_cast<DWORD>(image->size), TRUE, 0x00030000, size,
                                                      size, LR_DEFAULTCOLOR));
}

TrayIcon::TrayIcon(HWND owner, ShellNotify shell) : owner_(owner), shell_(shell ? shell : &::Shell_NotifyIconW) {}

void TrayIcon::Show(const std::vector<uint8_t>& iconBytes, const std::string& tip) {
    // The icon is drawn in the notification area, at the system DPI, wherever the window is.
    Replace(IconOfSize(iconBytes, SmallIconSize(SystemDpi())), tip);
}

void TrayIcon::Remove() {
    balloonTitle_.clear();
    balloonText_.clear();
    Replace(win::ScopedIcon(), std::string());
}

void TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text) {
    if (text.empty()) return;
    balloonTitle_ = title;
    balloonText_ = text;
    SendWaitingBalloon();
}

// A balloon is a change of the icon the shell has: sent only once it has it, and kept until
// the shell took it.
void TrayIcon::SendWaitingBalloon() {
    if (balloonText_.empty() || !icon_ || !inArea_) return;
    NOTIFYICONDATAW nid;
    std::memset(&nid, 0, sizeof nid);
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;  // the first layout with a balloon (shell 5.0)
    nid.hWnd = owner_;
    nid.uID = kTrayIconId;
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_WARNING;
    balloonText_.copy(nid.szInfo, std::size(nid.szInfo) - 1);
    balloonTitle_.copy(nid.szInfoTitle, std::size(nid.szInfoTitle) - 1);
    if (shell_(NIM_MODIFY, &nid)) {
        balloonTitle_.clear();
        balloonText_.clear();
    }
}

void TrayIcon::Replace(win::ScopedIcon fresh, const std::string& tip) {
    const bool wasWanted = static_cast<bool>(icon_);
    const bool wasInArea = inArea_;
    // The old handle is destroyed on the way out, once the shell has been told of the new one.
    const win::ScopedIcon old = std::exchange(icon_, std::move(fresh));
    tip_ = icon_ ? tip : std::string();
    if (icon_) {
        inArea_ = Offer(wasInArea);
        SendWaitingBalloon();
    } else {
        if (wasWanted && wasInArea) {
            NOTIFYICONDATAW nid = Record(owner_, nullptr, tip_);
            shell_(NIM_DELETE, &nid);
        }
        inArea_ = false;
    }
}

// Asks the shell to show the wanted icon: a modify, for an icon it took before, falls back to
// an add (the icon was lost, say with the notification area); an add, to a modify (an add
// can report a time-out although the shell took the icon, and a second add of the same icon
// fails). Gives whether the shell now has it.
bool TrayIcon::Offer(bool modifyFirst) {
    NOTIFYICONDATAW nid = Record(owner_, icon_.get(), tip_);
    const DWORD first = modifyFirst ? NIM_MODIFY : NIM_ADD;
    const DWORD second = modifyFirst ? NIM_ADD : NIM_MODIFY;
    if (shell_(first, &nid)) return true;
    nid = Record(owner_, icon_.get(), tip_);
    return shell_(second, &nid) != FALSE;
}

void TrayIcon::Restore() {
    if (icon_) inArea_ = Offer(false);
    SendWaitingBalloon();
}

void TrayIcon::RetryIfMissing() {
    if (icon_ && !inArea_) inArea_ = Offer(false);
    SendWaitingBalloon();
}

}  // namespace kelvaro::ui
