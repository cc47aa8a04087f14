#include "notification_area.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>

#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

constexpr wchar_t kTrayClass[] = L"Shell_TrayWnd";

// Where Wine's packed request holds the icon's width and height: after hWnd, uID, uFlags,
// uCallbackMessage, szTip[128], dwState, dwStateMask, szInfo[256], uTimeout, szInfoTitle[64],
// dwInfoFlags and guidItem.
constexpr size_t kFlagsAt = 8;
constexpr size_t kInfoAt = 4 * 4 + 128 * 2 + 2 * 4;       // szInfo[256]
constexpr size_t kInfoTitleAt = kInfoAt + 256 * 2 + 4;     // szInfoTitle[64]

// A NUL-terminated text of at most `units` code units at a byte offset of the request.
std::wstring TextAt(const uint8_t* bytes, size_t at, size_t units) {
    std::wstring out(units, L'\0');
    std::memcpy(out.data(), bytes + at, units * sizeof(wchar_t));
    out.resize(std::wcslen(out.c_str()));
    return out;
}
constexpr size_t kIconWidthAt = 4 * 4 + 128 * 2 + 2 * 4 + 256 * 2 + 4 + 64 * 2 + 4 + 16;

// The shell's own notification area: the first window of the class that is not the stand-in.
HWND RealArea(HWND standIn) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, kTrayClass, nullptr); w;
         w = ::FindWindowExW(nullptr, w, kTrayClass, nullptr))
        if (w != standIn) return w;
    return nullptr;
}

}  // namespace

StandInNotificationArea::StandInNotificationArea(int refusals) : refusalsLeft_(refusals) {
    std::atomic<bool> ready{false};
    thread_ = std::thread([this, &ready] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &StandInNotificationArea::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kTrayClass;
        ::RegisterClassW(&wc);
        // Topmost, so that a search for the class in z-order finds it before the real one.
        window_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, wc.hInstance, this);
        ready = true;
        if (!window_) return;
        MSG m;
        while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
    });
    WaitUntil([&] { return ready.load(); });
}

StandInNotificationArea::~StandInNotificationArea() {
    if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

std::vector<StandInNotificationArea::Balloon> StandInNotificationArea::balloons() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return balloons_;
}

LRESULT CALLBACK StandInNotificationArea::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        ::SetWindowLongPtrW(w, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<StandInNotificationArea*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_COPYDATA && self) return self->OnCopyData(wp, lp);
    if (msg == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(w, msg, wp, lp);
}

LRESULT StandInNotificationArea::OnCopyData(WPARAM wp, LPARAM lp) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (refusalsLeft_.load() > 0) {
        --refusalsLeft_;
        ++refused_;
        return FALSE;
    }
    if (cds && (cds->dwData == NIM_ADD || cds->dwData == NIM_MODIFY) && cds->cbData >= kIconWidthAt + 8) {
        const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
        UINT flags = 0, width = 0, height = 0;
        std::memcpy(&flags, bytes + kFlagsAt, sizeof flags);
        std::memcpy(&width, bytes + kIconWidthAt, sizeof width);
        std::memcpy(&height, bytes + kIconWidthAt + 4, sizeof height);
        if (flags & NIF_ICON) {
            iconWidth_ = static_cast<int>(width);
            iconHeight_ = static_cast<int>(height);
        }
        if (flags & NIF_INFO) {
            std::lock_guard<std::mutex> lock(mutex_);
            balloons_.push_back({TextAt(bytes, kInfoTitleAt, 64), TextAt(bytes, kInfoAt, 256)});
        }
    }
    HWND real = RealArea(window_);
    if (!real) return FALSE;
    ++handedOn_;
    return ::SendMessageW(real, WM_COPYDATA, wp, lp);
}

}  // namespace kelvaro::e2e
