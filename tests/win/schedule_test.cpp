// The schedule on a real main window, with its clock set by the test: the local time a tick
// reads (also after 2038), when a tick fires, and what its worker does to the fields, the
// settings file and the volume.
#include <windows.h>

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/exit_routine_rules.h"
#include "app/shutdown.h"
#include "settings/schedule_fields.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/current_volume.h"
#include "volume/schedule.h"
#include "volume/volume_controller.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::PumpFor;
using wintest::PumpUntil;
using wintest::TempFolder;

constexpr int64_t kUnixEpochInFileTime = 116444736000000000;  // 1601 to 1970, in 100 ns

int64_t CalendarTimeOfUtc(const SYSTEMTIME& utc) {
    FILETIME ft{};
    ::SystemTimeToFileTime(&utc, &ft);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return (ticks - kUnixEpochInFileTime) / 10000000;
}

// The calendar time at which the local clock shows this wall-clock time, by the system's own
// time-zone conversion.
int64_t CalendarTimeOfLocal(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    const SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
    SYSTEMTIME utc{};
    ::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
    return CalendarTimeOfUtc(utc);
}

// The local time of a calendar time, by the system's own time-zone conversion.
SYSTEMTIME SystemLocalTimeOf(int64_t calendarTime) {
    const uint64_t ticks = static_cast<uint64_t>(calendarTime * 10000000 + kUnixEpochInFileTime);
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{}, local{};
    ::FileTimeToSystemTime(&ft, &utc);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return local;
}

// ---- The local time a tick reads ----

TEST(LocalTimeOf, GivesTheLocalFieldsBeforeAndAfter2038) {
    const struct {
        const char* name;
        int64_t time;
    } cases[] = {
        {"now", SystemCalendarTime()},
        {"1970-01-02 00:00:00 UTC", 86400},
        {"2038-01-19 03:14:07 UTC, the last 32-bit second", 2147483647},
        {"2038-01-19 03:14:08 UTC", 2147483648},
        {"2040-02-29 13:37:42 UTC", CalendarTimeOfUtc({2040, 2, 0, 29, 13, 37, 42, 0})},
        {"2106-02-07 06:28:16 UTC, past 32 unsigned bits", 4294967296},
        {"2999-12-31 12:00:00 UTC", CalendarTimeOfUtc({2999, 12, 0, 31, 12, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SYSTEMTIME expected = SystemLocalTimeOf(c.time);
        const std::optional<TimeOfDay> got = LocalTimeOf(c.time);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, (TimeOfDay{expected.wHour, expected.wMinute, expected.wSecond}));
        if (c.time <= 2147483647) {
            // Where the 32-bit localtime still has an answer, it is the same.
            const __time32_t t32 = static_cast<__time32_t>(c.time);
            const struct tm* old = _localtime32(&t32);
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(*got, (TimeOfDay{old->tm_hour, old->tm_min, old->tm_sec}));
        }
    }
    EXPECT_EQ(LocalTimeOf(-1), std::nullopt) << "a time before 1970 has no local form";
}

// ---- Ticks on a real main window ----

// The endpoint in memory: its level and the levels set, in order. A set may be held until
// the test lets it go.
struct Endpoint {
    std::mutex m;
    std::condition_variable changed;
    float level = 0.5f;
    std::vector<float> sets;
    // While set, a set made on another thread than guiThread waits inside the endpoint until
    // it is cleared; heldNow tells that one waits there.
    bool holdWorkers = false;
    bool heldNow = false;
    DWORD guiThread = ::GetCurrentThreadId();

    void Release() {
        {
            std::lock_guard<std::mutex> hold(m);
            holdWorkers = false;
        }
        changed.notify_all();
    }
    bool Held() {
        std::lock_guard<std::mutex> hold(m);
        return heldNow;
    }

    std::vector<float> Sets() {
        std::lock_guard<std::mutex> hold(m);
        return sets;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(m);
        sets.clear();
    }
};

class MemoryEndpoint final : public AudioEndpoint {
public:
    explicit MemoryEndpoint(Endpoint& e) : e_(e) {}
    long GetMasterLevel(float& level) override {
        std::lock_guard<std::mutex> hold(e_.m);
        level = e_.level;
        return 0;
    }
    long SetMasterLevel(float level) override {
        std::unique_lock<std::mutex> hold(e_.m);
        if (::GetCurrentThreadId() != e_.guiThread) {
            e_.heldNow = e_.holdWorkers;
            e_.changed.wait(hold, [&] { return !e_.holdWorkers; });
            e_.heldNow = false;
        }
        e_.level = level;
        e_.sets.push_back(level);
        return 0;
    }
    long SetChannelLevel(uint32_t, float) override { return 0; }
    long SetMute(bool) override { return 0; }
    long GetMute(bool& mute) override {
        mute = false;
        return 0;
    }

private:
    Endpoint& e_;
};

class MemorySource final : public AudioEndpointSource {
public:
    explicit MemorySource(Endpoint& e) : e_(e) {}
    void BeginAttempt() override {}
    long BindDefault(std::unique_ptr<AudioEndpoint>& endpoint) override {
        endpoint = std::make_unique<MemoryEndpoint>(e_);
        return 0;
    }
    bool TakeStale() override { return false; }
    void Close() override {}

private:
    Endpoint& e_;
};

// The time the schedule's clock shows.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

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

float LevelOf(int percent) { return static_cast<float>(percent / 100.0); }

class ScheduleTick : public ::testing::Test {
protected:
    void SetUp() override {
        events_.window = &window_;
        ASSERT_TRUE(window_.Create(wintest::Module(), events_));
        events_.app = &app_;
        app_.runDirectory = folder_.Path();
    }
    void TearDown() override {
        endpoint_.Release();
        EXPECT_TRUE(PumpUntil([] { return ScheduleWorkersRunning() == 0; }, 5000)) << "a worker outlived the test";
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

    // One tick, then the GUI thread back in a message loop until the target has been set or
    // `ms` have passed.
    // A worker started by the tick waits for the GUI thread to serve its first request, so
    // right after the tick it still runs: workersAfterTick_ counts the workers the tick started.
    void TickAndServe(DWORD ms = 1000) {
        OnScheduleTick(app_);
        workersAfterTick_ = ScheduleWorkersRunning();
        PumpUntil([&] { return endpoint_.Sets().size() >= 2; }, ms);
        EXPECT_TRUE(PumpUntil([] { return ScheduleWorkersRunning() == 0; }, 2000));
    }

    TempFolder folder_{L"schedule"};
    std::wstring settingsPath_ = folder_ / L"Kelvaro.ini";
    Endpoint endpoint_;
    FieldHandlers events_;
    ui::MainWindow window_;
    VolumeController volume_{std::make_unique<MemorySource>(endpoint_)};
    ui::TrayIcon tray_;
    AppContext app_{window_, volume_, tray_, L"", L"Kelvaro.exe", nullptr, &TestClock};
    int workersAfterTick_ = -1;
};

// A tick after 2038 reads the local time through the clock and fires at the matching second;
// the refresh of 当前 comes first, the target after it.
TEST_F(ScheduleTick, FiresAfter2038AtTheMatchingSecondAfterTheRefresh) {
    const int64_t at = CalendarTimeOfLocal(2040, 6, 15, 7, 30, 15);
    Prepare("7", "30", "15", at);
    TickAndServe();
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(100)}));
    EXPECT_EQ(events_.TextsOf(Control::目标音量), std::vector<std::string>{}) << "a target of 100 is not rewritten";

    Prepare("7", "30", "15", at + 1);
    TickAndServe(300);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(100)}) << "the second after: only the refresh";
}

// A tick at the local time given: with all three time fields blank nothing fires, not even at
// midnight; once one of them is set, empty ones read as 0. A tick that does not fire only
// refreshes 当前 (re-applying 50 %) and touches neither the target nor the settings file.
TEST_F(ScheduleTick, BlankTimeFieldsSetNoTimeAndFireNever) {
    const struct {
        const char* name;
        std::string hour, minute, second;
        WORD clockHour, clockMinute, clockSecond;
        bool fires;
    } cases[] = {
        {"all empty, at midnight", "", "", "", 0, 0, 0, false},
        {"blanks only, at midnight", " ", "  ", "", 0, 0, 0, false},
        {"0 alone, at midnight", "0", "", "", 0, 0, 0, true},
        {"7 alone, at 7:00:00", "7", "", "", 7, 0, 0, true},
        {"7 alone, at midnight", "7", "", "", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.SetText(Control::当前, "50");
        Prepare(c.hour, c.minute, c.second,
                CalendarTimeOfLocal(2031, 3, 9, c.clockHour, c.clockMinute, c.clockSecond));
        TickAndServe(c.fires ? 1000 : 300);
        EXPECT_EQ(workersAfterTick_, c.fires ? 1 : 0);
        EXPECT_EQ(endpoint_.Sets(), c.fires ? (std::vector<float>{LevelOf(50), LevelOf(100)})
                                            : (std::vector<float>{LevelOf(50)}));
        EXPECT_TRUE(events_.TextsOf(Control::目标音量).empty());
        EXPECT_FALSE(wintest::FileIsThere(settingsPath_)) << "the tick wrote a setting";
        EXPECT_EQ(window_.Text(Control::编辑框_时), c.hour);
        EXPECT_EQ(window_.Text(Control::目标音量), "100");
    }
}

// Shutdown beginning while a worker of a matching tick is under way: the window stops serving
// requests, shutdown waits for the worker (up to about 2 s) before the exit routines (which
// destroy the volume controller) and the windows, and a worker whose requests are refused
// reads the empty text, writes no setting and sets no volume.
struct ShutdownCase {
    const char* name;
    bool heldInItsRequest;  // else held inside its set of the volume, its requests served
    DWORD releaseAfterMs;   // when the held set is let go
    bool endsInTime;        // the worker ends within shutdown's wait
    std::vector<float> setsBeforeExitRoutines;
    bool targetRewritten;   // the worker's requests were served: "150" became "100" and was saved
};
void PrintTo(const ShutdownCase& c, std::ostream* os) { *os << c.name; }

class ShutdownWithAWorker : public ScheduleTick, public ::testing::WithParamInterface<ShutdownCase> {};

int g_workersAtExitRoutine = -1;
std::vector<float> g_setsAtExitRoutine;
Endpoint* g_endpoint = nullptr;
void RecordAtExitRoutine() {
    g_workersAtExitRoutine = ScheduleWorkersRunning();
    g_setsAtExitRoutine = g_endpoint->Sets();
}

TEST_P(ShutdownWithAWorker, WaitsForItBeforeTheExitRoutinesAndTheWindows) {
    const ShutdownCase& c = GetParam();
    // A target above 100, put in place past its handler's bound: a served worker rewrites it.
    events_.app = nullptr;
    window_.SetText(Control::目标音量, "150");
    events_.app = &app_;
    const int64_t at = CalendarTimeOfLocal(2030, 1, 1, 6, 45, 0);
    Prepare("6", "45", "0", at);
    endpoint_.holdWorkers = true;

    OnScheduleTick(app_);
    ASSERT_EQ(ScheduleWorkersRunning(), 1);
    if (c.heldInItsRequest) {
        ::Sleep(150);  // the worker waits in its first request, which this thread does not serve
    } else {
        ASSERT_TRUE(PumpUntil([&] { return endpoint_.Held(); }, 3000)) << "the worker did not reach its set";
    }

    std::thread releaser([&] {
        ::Sleep(c.releaseAfterMs);
        endpoint_.Release();
    });
    ExitRoutineList routines;
    g_endpoint = &endpoint_;
    g_workersAtExitRoutine = -1;
    routines.Register(&RecordAtExitRoutine);
    const auto begun = std::chrono::steady_clock::now();
    const bool ended = EndRunningParts(window_, routines);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    releaser.join();

    EXPECT_EQ(ended, c.endsInTime);
    EXPECT_EQ(g_workersAtExitRoutine, c.endsInTime ? 0 : 1);
    EXPECT_EQ(g_setsAtExitRoutine, c.setsBeforeExitRoutines);
    EXPECT_EQ(routines.Size(), 0u);
    EXPECT_FALSE(window_.Exists()) << "the windows were not destroyed";
    if (c.endsInTime) {
        EXPECT_LT(took.count(), static_cast<long long>(c.releaseAfterMs) + 1000);
    } else {
        EXPECT_GE(took.count(), 1900) << "shutdown did not wait for the worker";
        EXPECT_LT(took.count(), 3000) << "shutdown's wait is not bounded";
    }
    EXPECT_EQ(events_.TextsOf(Control::目标音量),
              c.targetRewritten ? std::vector<std::string>{"100"} : std::vector<std::string>{});
    EXPECT_EQ(wintest::FileIsThere(settingsPath_), c.targetRewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownWithAWorker,
    ::testing::Values(
        // Refused at once: its reads give "", it sets nothing, and shutdown need not wait.
        ShutdownCase{"HeldInItsRequest", true, 0, true, {LevelOf(50)}, false},
        ShutdownCase{"HeldInItsSetForAWhile", false, 300, true, {LevelOf(50), LevelOf(100)}, true},
        // The wait is bounded: the exit routines run while it still runs.
        ShutdownCase{"HeldInItsSetLongerThanTheWait", false, 3000, false, {LevelOf(50)}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro
