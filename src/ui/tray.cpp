#include "ui/tray.h"

#include <shellapi.h>

#include <cstring>

#include "text/gbk_rules.h"
#include "text/texts.h"
#include "ui/ico_rules.h"
#include "ui/tray_rules.h"

#ifndef KELVARO_HOMEPAGE
#define KELVARO_HOMEPAGE ""
#endif

namespace kelvaro::ui {
namespace {

// The record's original 88-byte layout, which every shell version takes.
constexpr DWORD kNotifyIconDataSize = 88;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;  // 7

HICON IconFromIcoBytes(const std::vector<uint8_t>& bytes) {
    const auto image = FindIcoImage(bytes.data(), bytes.size(), 32);
    if (!image) return nullptr;
    return ::CreateIconFromResourceEx(const_cast<uint8_t*>(bytes.data() + image->offset),
                                      static_cast<DWORD>(image->size), TRUE, 0x00030000, 32, 32,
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

void TrayIcon::Set(const std::vector<uint8_t>* iconBytes, const std::string* tip) {
    win::ScopedIcon fresh(iconBytes && !iconBytes->empty() ? IconFromIcoBytes(*iconBytes) : nullptr);
    const std::string tipText = tip ? *tip : std::string();
    NOTIFYICONDATAA nid = Record(owner_, fresh.get(), tipText);
    if (icon_) {
        ::Shell_NotifyIconA(fresh ? NIM_MODIFY : NIM_DELETE, &nid);
    } else if (fresh) {
        ::Shell_NotifyIconA(NIM_ADD, &nid);
    }
    icon_ = std::move(fresh);  // the old handle is destroyed here
    tip_ = icon_ ? tipText : std::string();
}

void TrayIcon::Restore() {
    if (!icon_) return;
    NOTIFYICONDATAA nid = Record(owner_, icon_.get(), tip_);
    ::Shell_NotifyIconA(NIM_ADD, &nid);
}

void OpenHomepage() {
    ::ShellExecuteA(nullptr, "open", KELVARO_HOMEPAGE, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kelvaro::ui
