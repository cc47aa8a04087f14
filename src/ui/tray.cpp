#include "ui/tray.h"

#include <shellapi.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "ui/dpi.h"
#include "ui/guide_rules.h"
#include "ui/ico_rules.h"
#include "ui/tray_rules.h"

namespace kelvaro::ui {
namespace {

// The record's original 88-byte layout, which every shell version takes.
constexpr DWORD kNotifyIconDataSize = 88;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;  // 7

// The image of that size, or the smallest larger one made that small.
HICON IconFromIcoBytes(const std::vector<uint8_t>& bytes, int size) {
    const auto image = FindIcoImageAtLeast(bytes.data(), bytes.size(), size);
    if (!image) return nullptr;
    return ::CreateIconFromResourceEx(const_cast<uint8_t*>(bytes.data() + image->offset),
                                      static_cast<DWORD>(image->size), TRUE, 0x00030000, size, size,
                                      LR_DEFAULTCOLOR);
}

NOTIFYICONDATAA Record(HWND owner, HICON icon, const std::string& tip) {
    NOTIFYICONDATAA nid;
    std::memset(&nid, 0, sizeof nid);
    nid.cbSize = kNotifyIconDataSize;
    nid.hWnd = owner;
    nid.uID = kTrayIconId;
    if (icon) {
        nid.uFlags = kTrayFlags;
        nid.uCallbackMessage = kTrayCallbackMessage;
        nid.hIcon = icon;
        const std::string cut = CutToBytes(tip, kTrayTipMaxBytes);
        std::memcpy(nid.szTip, cut.data(), cut.size());
    }
    return nid;
}

}  // namespace

TrayIcon::TrayIcon(HWND owner, ShellNotify shell, ShellNotifyW shellW)
    : owner_(owner), shell_(shell ? shell : &::Shell_NotifyIconA), shellW_(shellW ? shellW : &::Shell_NotifyIconW) {}

void TrayIcon::Show(const std::vector<uint8_t>& iconBytes, const std::string& tip, int dpi) {
    // The icon is drawn in the notification area, at the system DPI, wherever the window is.
    const int size = SmallIconSize(dpi > 0 ? dpi : SystemDpi());
    Replace(win::ScopedIcon(iconBytes.empty() ? nullptr : IconFromIcoBytes(iconBytes, size)), tip);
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
    if (shellW_(NIM_MODIFY, &nid)) {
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
            NOTIFYICONDATAA nid = Record(owner_, nullptr, tip_);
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
    NOTIFYICONDATAA nid = Record(owner_, icon_.get(), tip_);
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

void OpenHomepage(const char* homepage, const std::wstring& runDirectory) {
    if (homepage && homepage[0] != '\0') {
        ::ShellExecuteW(nullptr, L"open", ToUtf16(homepage).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    for (const Guide guide : GuideOrder(::GetUserDefaultUILanguage())) {
        const char* name = guide == Guide::Chinese ? texts::kGuideChinese : texts::kGuideEnglish;
        const std::wstring path = JoinPath(runDirectory, ToUtf16(name));
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, runDirectory.c_str(), SW_SHOWNORMAL);
        return;
    }
}

}  // namespace kelvaro::ui
