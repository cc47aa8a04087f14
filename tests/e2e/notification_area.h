// A stand-in for the shell's notification area, in the test process: a top-level window of
// the class Shell_NotifyIcon sends its requests to ("Shell_TrayWnd"), placed before the real
// one, that refuses the first requests it gets and hands every later one on to the real area.
// It also notes the size of each icon it was given, as Wine's shell32 packs the icon's bitmap
// into the request (struct notify_data of Wine's shell32 and explorer).
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace kelvaro::e2e {

class StandInNotificationArea {
public:
    explicit StandInNotificationArea(int refusals);
    ~StandInNotificationArea();
    StandInNotificationArea(const StandInNotificationArea&) = delete;
    StandInNotificationArea& operator=(const StandInNotificationArea&) = delete;

    bool made() const { return window_ != nullptr; }
    int refused() const { return refused_.load(); }
    int handedOn() const { return handedOn_.load(); }
    // Width and height of the icon of the last add or modify that carried one; 0 before.
    int iconWidth() const { return iconWidth_.load(); }
    int iconHeight() const { return iconHeight_.load(); }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnCopyData(WPARAM wp, LPARAM lp);

    std::thread thread_;
    HWND window_ = nullptr;
    std::atomic<int> refusalsLeft_;
    std::atomic<int> refused_{0};
    std::atomic<int> handedOn_{0};
    std::atomic<int> iconWidth_{0};
    std::atomic<int> iconHeight_{0};
};

}  // namespace kelvaro::e2e
