// What the tests of the schedule's tick and of the change missed at a start share: the
// endpoint in memory, the clock the test sets, and a main window with the program's handlers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "app/current_volume_field.h"
#include "app/schedule_fields.h"
#include "app/schedule_tick.h"
#include "settings/settings_file.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"
#include "system_time.h"
#include "win_support.h"

namespace kelvaro::wintest {

using ui::Control;


// The endpoint in memory: its level and the levels set, in order; it can be absent (no
// device), refuse sets, be replaced by another default device (with or without the
// notification, `stale`), and tells when its source was closed and how often it was asked
// which device is the default.
struct Endpoint {
    float level = 0.5f;
    std::vector<float> sets;
    bool present = true;
    bool stale = false;  // the device went away: the controller lets its binding go
    bool closed = false;
    long refuseSets = 0;          // non-zero: sets fail with it and change nothing
    std::wstring device = L"A";   // the default device's identifier
    int defaultAsked = 0;         // DefaultDeviceId calls

    std::vector<float> Sets() const { return sets; }
    void Clear() { sets.clear(); }
};

class MemoryEndpoint final : public AudioEndpoint {
public:
    explicit MemoryEndpoint(Endpoint& e) : e_(e), device_(e.device) {}
    long GetMasterLevel(float& level) override {
        level = e_.level;
        return 0;
    }
    long SetMasterLevel(float level) override {
        if (e_.refuseSets) return e_.refuseSets;
        e_.level = level;
        e_.sets.push_back(level);
        return 0;
    }
    std::wstring DeviceId() const override { return device_; }

private:
    Endpoint& e_;
    const std::wstring device_;  // the default device when it was bound
};

class MemorySource final : public AudioEndpointSource {
public:
    explicit MemorySource(Endpoint& e) : e_(e) {}
    long BindDefault(std::unique_ptr<AudioEndpoint>& endpoint) override {
        if (!e_.present) return static_cast<long>(0x80070490u);  // element not found
        endpoint = std::make_unique<MemoryEndpoint>(e_);
        return 0;
    }
    bool TakeStale() override { return std::exchange(e_.stale, false); }
    std::wstring DefaultDeviceId() override {
        ++e_.defaultAsked;
        return e_.present ? e_.device : std::wstring();
    }
    void Renew() override {}
    void Close() override { e_.closed = true; }

private:
    Endpoint& e_;
};

// The time the schedule's clock shows.
extern int64_t g_now;
int64_t TestClock();

// The program's handlers of the five fields.
class FieldHandlers : public wintest::RecordingEvents {
public:
    AppContext* app = nullptr;
    void OnTextChanged(Control field) override {
        RecordingEvents::OnTextChanged(field);
        if (!app) return;
        if (field == Control::当前)
            OnCurrentVolumeChanged(*app);
        else
            SaveField(*app, field);
    }
};

inline float LevelOf(int percent) { return static_cast<float>(percent / 100.0); }

// A real main window with the program's handlers of its fields, a volume controller on the
// endpoint in memory, a settings file in a folder of its own, and the schedule's clock set by
// the test.
class ScheduleOnAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        events_.window = &window_;
        ASSERT_EQ(window_.Create(wintest::Module(), events_), ui::CreateResult::Running);
        events_.app = &app_;
        app_.runDirectory = folder_.Path();
        app_.settings = SettingsFile(app_.runDirectory);
    }
    // Sets the three time fields (their handlers save them) and the clock, then forgets the
    // sets and the file written so far.
    void Prepare(const std::string& hour, const std::string& minute, const std::string& second, int64_t now) {
        window_.SetText(Control::编辑框_时, hour);
        window_.SetText(Control::编辑框_分, minute);
        window_.SetText(Control::编辑框_秒, second);
        ::DeleteFileW(settingsPath_.c_str());
        g_now = now;
        endpoint_.Clear();
        events_.Clear();
    }

    // A target of 20 and the time 21:00:00 on 2031-03-09 in the fields, seen by one tick
    // `before` seconds ahead of it; the sets so far forgotten. Gives that time.
    int64_t SetNinePmSeenAhead(int64_t before) {
        window_.SetText(Control::目标音量, "20");
        const int64_t at = CalendarTimeOfLocal(2031, 3, 9, 21, 0, 0);
        Prepare("21", "0", "0", at - before);
        Tick(at - before);
        endpoint_.Clear();
        return at;
    }

    // One tick at the clock's time; the change, if any, is made before it returns.
    void Tick(int64_t now) {
        g_now = now;
        OnScheduleTick(app_);
    }

    TempFolder folder_{L"schedule"};
    std::wstring settingsPath_ = folder_ / L"Kelvaro.ini";
    Endpoint endpoint_;
    FieldHandlers events_;
    ui::MainWindow window_;
    std::unique_ptr<VolumeController> volume_ = std::make_unique<VolumeController>(std::make_unique<MemorySource>(endpoint_));
    ui::TrayIcon tray_;
    AppContext app_{window_, *volume_, tray_, L"", L"Kelvaro.exe", nullptr, &TestClock};
};

// A tick after 2038 reads the local time through the clock and fires at the matching second;

}  // namespace kelvaro::wintest
