// A stand-in for the shell's notification area, in the test process: a top-level window of
// the class Shell_NotifyIcon sends its requests to ("Shell_TrayWnd"), placed before the real
// one, that refuses the first requests it gets and hands every later one on to the real area.
// It also notes the size of each icon it was given and every balloon it was asked to show, as
// Wine's shell32 packs them into the request (struct notify_data of Wine's shell32 and explorer).
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    // The balloons of the requests it handed on (NIF_INFO), in order.
    struct Balloon {
        std::wstring title;
        std::wstring text;
    };
    std::vector<Balloon> balloons() const;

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
    mutable std::mutex mutex_;
    std::vector<Balloon> balloons_;
};

}  // namespace kelvaro::e2e
