// The schedule on a real main window, with its clock set by the test: the local time a tick
// reads (also after 2038), when a tick makes the day's change, what the change does to the
// fields, the settings file and the volume, and the program ending right after one.
#include <windows.h>

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "app/current_volume_field.h"
#include "app/schedule_fields.h"
#include "app/schedule_tick.h"
#include "app/run_record.h"
#include "app/startup.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/local_clock.h"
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
        const std::optional<LocalDateTime> got = LocalTimeOf(c.time);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->time, (TimeOfDay{expected.wHour, expected.wMinute, expected.wSecond}));
        EXPECT_EQ(got->year, expected.wYear);
        EXPECT_EQ(got->month, expected.wMonth);
        EXPECT_EQ(got->day, expected.wDay);
        EXPECT_EQ(LocalClockOf(c.time),
                  LocalSecondsOf(expected.wYear, expected.wMonth, expected.wDay, expected.wHour,
                                 expected.wMinute, expected.wSecond));
        if (c.time <= 2147483647) {
            // Where the C library's 32-bit localtime still has an answer, it is the same.
            const __time32_t t32 = static_cast<__time32_t>(c.time);
            const struct tm* old = _localtime32(&t32);
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(got->time, (TimeOfDay{old->tm_hour, old->tm_min, old->tm_sec}));
            EXPECT_EQ(got->day, old->tm_mday);
        }
    }
    EXPECT_EQ(LocalTimeOf(-1), std::nullopt) << "a time before 1970 has no local form";
}

// ---- Ticks on a real main window ----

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
// the refresh of 当前 comes first, the target after it, both on this thread within the tick.
TEST_F(ScheduleTick, FiresAfter2038AtTheMatchingSecondAfterTheRefresh) {
    const int64_t at = CalendarTimeOfLocal(2040, 6, 15, 7, 30, 15);
    Prepare("7", "30", "15", at - 1);
    Tick(at - 1);
    endpoint_.Clear();
    Tick(at);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(100)}));
    EXPECT_EQ(window_.Text(Control::当前), "50") << "the matching tick shows the volume before the change";
    EXPECT_EQ(events_.TextsOf(Control::目标音量), std::vector<std::string>{}) << "a target of 100 is not rewritten";

    endpoint_.Clear();
    Tick(at + 1);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(100)}) << "the second after: only the refresh";
    EXPECT_EQ(window_.Text(Control::当前), "100");
}

// A tick at the local time given, the first after the start: with all three time fields blank
// nothing fires, not even at midnight; once one of them is set, empty ones read as 0. A tick
// that does not fire only refreshes 当前 (re-applying 50 %) and touches neither the target nor
// the settings file.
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
        app_.schedule = DailySchedule{};  // as after a start
        window_.SetText(Control::当前, "50");
        const int64_t now = CalendarTimeOfLocal(2031, 3, 9, c.clockHour, c.clockMinute, c.clockSecond);
        Prepare(c.hour, c.minute, c.second, now);
        Tick(now);
        EXPECT_EQ(endpoint_.Sets(), c.fires ? (std::vector<float>{LevelOf(50), LevelOf(100)})
                                            : (std::vector<float>{LevelOf(50)}));
        EXPECT_TRUE(events_.TextsOf(Control::目标音量).empty());
        EXPECT_FALSE(wintest::FileIsThere(settingsPath_)) << "the tick wrote a setting";
        EXPECT_EQ(window_.Text(Control::编辑框_时), c.hour);
        EXPECT_EQ(window_.Text(Control::目标音量), "100");
    }
}

// Ticks that come late, through the clock: the second the fields name was passed between two
// ticks, and the later tick makes the change once; the ticks after it make none.
TEST_F(ScheduleTick, ALateTickMakesTheChangeOnceAfterItsRefresh) {
    const int64_t at = SetNinePmSeenAhead(2);
    Tick(at + 40);  // 42 s later: the program was held, or the computer asleep
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(20)}));
    endpoint_.Clear();
    for (int64_t t = at + 41; t < at + 45; ++t) Tick(t);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>(4, LevelOf(20))) << "only the refreshes";
}

// After a resume the device may come back seconds late: a change that found no device is
// tried again at each tick, until a device is there, and given up after a minute of ticks.
TEST_F(ScheduleTick, AChangeWithoutADeviceIsTriedAgainForAMinute) {
    const int64_t at = SetNinePmSeenAhead(1);
    endpoint_.present = false;
    endpoint_.stale = true;
    for (int64_t t = at; t < at + 5; ++t) Tick(t);
    EXPECT_EQ(window_.Text(Control::当前), "-1");
    endpoint_.present = true;
    Tick(at + 5);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(20)})) << "the refresh, then the change";
    endpoint_.Clear();
    Tick(at + 6);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(20)})) << "made once: only the refresh after it";

    // No device for longer than a minute: given up; a device that comes later keeps its level.
    const int64_t next = at + 86400;
    endpoint_.level = 0.5f;
    endpoint_.present = false;
    endpoint_.stale = true;
    for (int64_t t = next; t <= next + DailySchedule::kRetryTicks; ++t) Tick(t);
    endpoint_.present = true;
    endpoint_.Clear();
    Tick(next + DailySchedule::kRetryTicks + 1);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50)})) << "the refresh alone: the change was given up";
}

// A set the device refuses (the audio service restarting after a driver update) is no change
// made: it is tried again at each tick, whatever the failure, and made once the device takes
// it; the ticks after it only refresh.
TEST_F(ScheduleTick, ARefusedChangeIsTriedAgainUntilTheDeviceTakesIt) {
    const struct {
        const char* name;
        long refusal;
    } cases[] = {
        {"device invalidated", static_cast<long>(0x88890004u)},
        {"audio service not running", static_cast<long>(0x88890010u)},
        {"RPC server unavailable", static_cast<long>(0x800706BAu)},
        {"E_FAIL", static_cast<long>(0x80004005u)},
    };
    int64_t day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t at = SetNinePmSeenAhead(1) + day;
        if (day) Tick(at - 1);  // the tick before, on this case's day
        day += 86400;
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        endpoint_.refuseSets = c.refusal;
        for (int64_t t = at; t < at + 4; ++t) Tick(t);
        EXPECT_EQ(endpoint_.Sets(), std::vector<float>{}) << "a refused set changed the level";
        EXPECT_EQ(window_.Text(Control::当前), "50");
        endpoint_.refuseSets = 0;
        Tick(at + 4);
        EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(20)})) << "the refresh, then the change";
        endpoint_.Clear();
        for (int64_t t = at + 5; t < at + 8; ++t) Tick(t);
        EXPECT_EQ(endpoint_.Sets(), std::vector<float>(3, LevelOf(20))) << "made once: only the refreshes after it";
    }
}

// In the minute after the change, a new default device (a headset back seconds after a
// wake-up) gets the target too, once, and 当前 shows it; later a new device keeps its level.
TEST_F(ScheduleTick, TheChangeFollowsANewDefaultDeviceForAMinute) {
    const int64_t at = SetNinePmSeenAhead(1);
    Tick(at);
    ASSERT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(20)}));
    Tick(at + 1);
    endpoint_.Clear();

    // The headset comes back 2 s after the change and becomes the default, at its old level.
    endpoint_.device = L"headset";
    endpoint_.level = 0.8f;
    endpoint_.stale = true;  // as the notification of a new default does
    Tick(at + 2);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(80), LevelOf(20)}))
        << "its level re-applied, then the target";
    EXPECT_EQ(window_.Text(Control::当前), "80") << "the tick's refresh came first";
    endpoint_.Clear();
    Tick(at + 3);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(20)}) << "once: only the refresh";
    EXPECT_EQ(window_.Text(Control::当前), "20");

    // The binding renewed on the same device (a refused set let it go) is no new device.
    endpoint_.refuseSets = static_cast<long>(0x80004005u);
    Tick(at + 4);
    endpoint_.refuseSets = 0;
    endpoint_.level = 0.35f;  // the user's own choice meanwhile
    endpoint_.Clear();
    Tick(at + 5);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(35)});

    // 70 s after the change another new default keeps its own level.
    endpoint_.device = L"speakers";
    endpoint_.level = 0.6f;
    endpoint_.stale = true;
    endpoint_.Clear();
    Tick(at + 70);
    Tick(at + 71);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(60), LevelOf(60)}));
    EXPECT_EQ(window_.Text(Control::当前), "60");
}

// A new default that no notification tells of: in the minute after the change each tick
// asks which device is the default (once), binds a new one and gives it the target; in the
// minute after a resume it is bound too and, with no change that minute, keeps its level.
// Outside those minutes no tick asks.
TEST_F(ScheduleTick, TicksAskForTheDefaultDeviceInTheMinuteAfterTheChangeAndAfterAResume) {
    const int64_t at = SetNinePmSeenAhead(1);
    EXPECT_EQ(endpoint_.defaultAsked, 0) << "a tick asked before the change";
    Tick(at);
    ASSERT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(20)}));
    Tick(at + 1);
    EXPECT_EQ(endpoint_.defaultAsked, 1) << "once a tick, from the tick after the change";
    endpoint_.Clear();

    // The headset becomes the default 2 s after the change, at its old level, unannounced.
    endpoint_.device = L"headset";
    endpoint_.level = 0.8f;
    Tick(at + 2);
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(80), LevelOf(20)})) << "its level re-applied, then the target";
    EXPECT_EQ(volume_->BoundDevice(), L"headset");
    endpoint_.Clear();
    Tick(at + 3);
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(20)}) << "once: only the refresh";
    EXPECT_EQ(endpoint_.defaultAsked, 3);

    // The minute is over: no tick asks, and an unannounced default stays unbound.
    for (int64_t t = at + 4; t < at + 64; ++t) Tick(t);
    const int asked = endpoint_.defaultAsked;
    EXPECT_LE(asked, 3 + DailySchedule::kFollowSeconds);
    endpoint_.device = L"speakers";
    for (int64_t t = at + 64; t < at + 70; ++t) Tick(t);
    EXPECT_EQ(endpoint_.defaultAsked, asked) << "a tick asked after the minute";
    EXPECT_EQ(volume_->BoundDevice(), L"headset");

    // A resume: the ticks of the next minute ask; the new default is bound and keeps its level.
    const int64_t resumed = at + 3600;
    OnResumedFromSleep(app_);
    Tick(resumed);
    EXPECT_EQ(volume_->BoundDevice(), L"speakers") << "not asked at the tick after the resume";
    endpoint_.Clear();
    endpoint_.device = L"headset";
    endpoint_.level = 0.35f;
    Tick(resumed + 2);
    EXPECT_EQ(volume_->BoundDevice(), L"headset");
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{LevelOf(35)}) << "the headset keeps its own level";
    EXPECT_EQ(window_.Text(Control::当前), "35");
    for (int t = 3; t <= DefaultDeviceCheck::kTicksAfterResume; ++t) Tick(resumed + t);
    const int askedAfterResume = endpoint_.defaultAsked;
    EXPECT_EQ(askedAfterResume - asked, DefaultDeviceCheck::kTicksAfterResume) << "one ask a tick for a minute";
    endpoint_.device = L"speakers";
    Tick(resumed + DefaultDeviceCheck::kTicksAfterResume + 1);
    EXPECT_EQ(endpoint_.defaultAsked, askedAfterResume);
    EXPECT_EQ(volume_->BoundDevice(), L"headset");
}

// The once-a-second refresh of a field that shows the volume leaves its caret and selection
// where the user put them; a volume changed elsewhere is shown at the next tick, the caret
// after it.
TEST_F(ScheduleTick, TheRefreshLeavesTheCaretAndSelectionOfAFieldThatShowsTheVolume) {
    window_.SetVisible(true);
    endpoint_.level = 0.57f;
    const int64_t at = CalendarTimeOfLocal(2031, 3, 9, 12, 0, 0);
    Tick(at);
    ASSERT_EQ(window_.Text(Control::当前), "57");
    const HWND edit = wintest::ControlWindow(window_, Control::当前);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ASSERT_TRUE(window_.HasFocus(Control::当前));
    const auto selection = [&] {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return std::pair<DWORD, DWORD>{start, end};
    };
    for (const auto& sel : {std::pair<DWORD, DWORD>{1, 1}, {0, 2}, {2, 2}}) {
        ::SendMessageW(edit, EM_SETSEL, sel.first, sel.second);
        Tick(at + 1);
        Tick(at + 2);
        EXPECT_EQ(selection(), sel);
        EXPECT_EQ(window_.Text(Control::当前), "57");
    }
    EXPECT_EQ(endpoint_.level, LevelOf(57)) << "the refresh still re-applies the level it shows";

    // Typed: 3, two ticks, 0.
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    wintest::Type(edit, L"3");
    Tick(at + 3);
    Tick(at + 4);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{1, 1}));
    wintest::Type(edit, L"0");
    EXPECT_EQ(window_.Text(Control::当前), "30");
    EXPECT_EQ(endpoint_.level, LevelOf(30));

    // Volume keys: shown within a tick, the caret after the new text.
    endpoint_.level = 0.45f;
    Tick(at + 5);
    EXPECT_EQ(window_.Text(Control::当前), "45");
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{2, 2}));
}

// While the volume cannot be read (no device), the refresh leaves what the user is typing in
// 当前, and its caret, as they are; without the focus the field shows -1, and once a device
// is there again, its volume.
TEST_F(ScheduleTick, WhileTheVolumeCannotBeReadTheRefreshLeavesWhatIsTypedAlone) {
    window_.SetVisible(true);
    const int64_t at = CalendarTimeOfLocal(2031, 3, 9, 12, 0, 0);
    Tick(at);
    ASSERT_EQ(window_.Text(Control::当前), "50");
    const HWND edit = wintest::ControlWindow(window_, Control::当前);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ASSERT_TRUE(window_.HasFocus(Control::当前));
    DWORD start = 0, end = 0;
    const auto caret = [&] {
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return std::pair<DWORD, DWORD>{start, end};
    };

    endpoint_.present = false;
    endpoint_.stale = true;  // the device went away
    endpoint_.Clear();
    const struct {
        const wchar_t* typed;  // after the text so far; null: all of it selected and deleted
        std::string text;
    } steps[] = {{L"4", "4"}, {nullptr, ""}, {L"4", "4"}, {L"5", "45"}};
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    int64_t t = at;
    for (const auto& st : steps) {
        if (st.typed) {
            wintest::Type(edit, st.typed);
        } else {
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            wintest::Type(edit, L"");
        }
        SCOPED_TRACE("typed so far: " + st.text);
        Tick(++t);
        Tick(++t);
        EXPECT_EQ(window_.Text(Control::当前), st.text) << "the refresh wrote over what is typed";
        EXPECT_EQ(caret(), (std::pair<DWORD, DWORD>{static_cast<DWORD>(st.text.size()), static_cast<DWORD>(st.text.size())}));
    }
    EXPECT_EQ(endpoint_.Sets(), std::vector<float>{}) << "with no device nothing was set";

    // The focus elsewhere: the field says the volume is not known.
    ::SetFocus(wintest::ControlWindow(window_, Control::目标音量));
    ASSERT_FALSE(window_.HasFocus(Control::当前));
    Tick(++t);
    EXPECT_EQ(window_.Text(Control::当前), "-1");

    // Back in the field, typed, and the device back: the volume is shown again.
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    wintest::Type(edit, L"7");
    Tick(++t);
    EXPECT_EQ(window_.Text(Control::当前), "7");
    endpoint_.present = true;
    Tick(++t);
    EXPECT_EQ(window_.Text(Control::当前), "50") << "a known volume is shown, also in the focused field";
    EXPECT_EQ(endpoint_.level, LevelOf(50));
}

// The program ended right after a scheduled change, by the steps its entry takes when the
// message loop has ended: the change is on the device, the windows are destroyed and then the
// volume controller (its source closed), at once, with nothing left to wait for.
TEST_F(ScheduleTick, EndingRightAfterAChangeDestroysTheControllerAndTheWindowsAtOnce) {
    const int64_t at = CalendarTimeOfLocal(2030, 1, 1, 6, 45, 0);
    Prepare("6", "45", "0", at);
    // A target above 100, put in place past its handler's bound: the change rewrites it.
    events_.app = nullptr;
    window_.SetText(Control::目标音量, "150");
    events_.app = &app_;
    events_.Clear();
    Tick(at);
    ASSERT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(100)}));

    const auto begun = std::chrono::steady_clock::now();
    window_.Destroy();
    volume_.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);

    EXPECT_FALSE(window_.Exists()) << "the windows were not destroyed";
    EXPECT_EQ(volume_, nullptr);
    EXPECT_TRUE(endpoint_.closed) << "the controller's source was not closed";
    EXPECT_LT(took.count(), 500) << "shutdown waited for something";
    EXPECT_EQ(events_.TextsOf(Control::目标音量), std::vector<std::string>{"100"});
    EXPECT_EQ(SettingsFile(folder_.Path()).Read({texts::kKeyTarget}).values.at(0), "100");
    EXPECT_EQ(endpoint_.Sets(), (std::vector<float>{LevelOf(50), LevelOf(100)})) << "nothing set after the change";
}

// ---- The change missed while the program was not running ----

// The record's text of a local wall-clock time.
std::string RecordText(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    return LocalTimeText(LocalSecondsOf(year, month, day, hour, minute, second));
}

// A settings file of 07:30:00 and a target of 20, with a record when the texts are given.
std::string FileWithRecord(const std::optional<std::string>& lastRun, const std::optional<std::string>& lastChange) {
    std::string file = std::string("[") + texts::kSection + "]\r\n" + texts::kKeyHour + "=7\r\n" + texts::kKeyMinute +
                       "=30\r\n" + texts::kKeySecond + "=0\r\n" + texts::kKeyTarget + "=20\r\n";
    if (!lastRun && !lastChange) return file;
    file += std::string("[") + texts::kRecordSection + "]\r\n";
    if (lastRun) file += std::string(texts::kKeyLastRun) + "=" + *lastRun + "\r\n";
    if (lastChange) file += std::string(texts::kKeyLastChange) + "=" + *lastChange + "\r\n";
    return file;
}

class MissedChange : public ScheduleTick {
protected:
    // A start of the program at the local time given, as its created handler makes it once the
    // single-instance guard let it run: a new schedule and settings file, the run recorded.
    void StartAt(int64_t now) {
        g_now = now;
        app_.schedule = DailySchedule{};
        app_.settings = SettingsFile(folder_.Path());
        StartRunRecord(app_);
        LoadAtHiddenStart(app_);
    }
    RunRecord Recorded() { return SettingsFile(folder_.Path()).Read({}).record; }
    bool Changed() const {
        for (const float level : endpoint_.Sets())
            if (level == LevelOf(20)) return true;
        return false;
    }
};

TEST_F(MissedChange, MadeOnceAtAStartTheSameDayAfterTheLastRunAndChange) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> lastRun, lastChange;
        WORD day, hour, minute, second;  // the start, in December 2031
        bool changes;
    } cases[] = {
        {"ended 10 s before, started 3 s after", RecordText(2031, 12, 9, 7, 29, 50), none, 9, 7, 30, 3, true},
        {"ended last night, started at noon", RecordText(2031, 12, 8, 22, 0, 0), RecordText(2031, 12, 8, 7, 30, 0), 9,
         12, 0, 0, true},
        {"ran after the time", RecordText(2031, 12, 9, 7, 31, 0), none, 9, 7, 40, 0, false},
        {"the change was made", RecordText(2031, 12, 9, 7, 30, 1), RecordText(2031, 12, 9, 7, 30, 0), 9, 7, 30, 5,
         false},
        {"made, killed before its record of the run", RecordText(2031, 12, 9, 7, 29, 50),
         RecordText(2031, 12, 9, 7, 30, 0), 9, 7, 30, 5, false},
        {"yesterday's time, started the next morning", RecordText(2031, 12, 8, 22, 0, 0), none, 9, 7, 0, 0, false},
        {"started before the time", RecordText(2031, 12, 9, 7, 0, 0), none, 9, 7, 29, 59, false},
        {"no record: a file no run has seen", none, none, 9, 7, 30, 20, false},
        {"a record that is no date", std::string("yesterday"), none, 9, 7, 30, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(c.lastRun, c.lastChange)));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t start = CalendarTimeOfLocal(2031, 12, c.day, c.hour, c.minute, c.second);
        StartAt(start);
        EXPECT_EQ(Changed(), c.changes);
        const RunRecord after = Recorded();
        EXPECT_EQ(after.lastRun, RecordText(2031, 12, c.day, c.hour, c.minute, c.second)) << "the start is recorded";
        EXPECT_EQ(after.lastChange, c.changes ? std::optional<std::string>(RecordText(2031, 12, 9, 7, 30, 0))
                                              : c.lastChange);
        if (!c.changes) continue;
        // A further start, later that day, makes no second change.
        endpoint_.Clear();
        StartAt(start + 60);
        EXPECT_FALSE(Changed()) << "a second start made the change again";
        // Nor does a tick of the start's second: the change counts as that occurrence's.
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        OnScheduleTick(app_);
        EXPECT_FALSE(Changed());
    }
}

// A time typed after it had passed: its save records that the program ran then, so a restart
// makes no change for it.
TEST_F(MissedChange, NothingForATimeTypedAfterItHadPassed) {
    ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, std::string("[") + texts::kSection + "]\r\n" +
                                                           std::string("[") + texts::kRecordSection + "]\r\n" +
                                                           texts::kKeyLastRun + "=" + RecordText(2031, 12, 9, 6, 0, 0) +
                                                           "\r\n"));
    StartAt(CalendarTimeOfLocal(2031, 12, 9, 7, 0, 0));
    g_now = CalendarTimeOfLocal(2031, 12, 9, 8, 0, 0);
    window_.SetText(Control::目标音量, "20");
    window_.SetText(Control::编辑框_时, "7");
    window_.SetText(Control::编辑框_分, "30");
    EXPECT_EQ(Recorded().lastRun, RecordText(2031, 12, 9, 8, 0, 0));
    endpoint_.Clear();
    StartAt(CalendarTimeOfLocal(2031, 12, 9, 8, 1, 0));
    EXPECT_FALSE(Changed());
}

// With no device at the start, the missed change is tried at the following ticks, as a
// tick's change is, and recorded once it is made.
TEST_F(MissedChange, WithoutADeviceItIsTriedAgainAtTheTicks) {
    ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(RecordText(2031, 12, 9, 7, 29, 50), std::nullopt)));
    const int64_t start = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 3);
    endpoint_.present = false;
    endpoint_.stale = true;
    StartAt(start);
    for (int64_t t = start + 1; t < start + 4; ++t) Tick(t);
    EXPECT_FALSE(Changed());
    EXPECT_EQ(Recorded().lastChange, std::nullopt) << "not made: not recorded";
    endpoint_.present = true;
    Tick(start + 4);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));
}

// At logon the clock was 35 minutes ahead (a hardware clock another system set): the start
// made the change for 07:30 at 07:35 by that clock. Set back to 07:00 by the time service, the
// change counts as not made, the record says so, and the change comes at 07:30 by the clock,
// in the same run or in one started after the correction.
TEST_F(MissedChange, AStartChangeByAClockThenSetBackIsMadeAtTheRealTime) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "started again at 07:10" : "the same run");
        ASSERT_TRUE(wintest::WriteFileBytes(
            settingsPath_, FileWithRecord(RecordText(2031, 12, 8, 22, 0, 0), RecordText(2031, 12, 8, 7, 30, 0))));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t wrong = CalendarTimeOfLocal(2031, 12, 9, 7, 35, 0);
        StartAt(wrong);
        ASSERT_TRUE(Changed()) << "no change at the start";
        ASSERT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));
        Tick(wrong + 1);

        const int64_t corrected = CalendarTimeOfLocal(2031, 12, 9, 7, 0, 0);
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        Tick(corrected);
        EXPECT_FALSE(Changed());
        EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 8, 7, 30, 0)) << "the record still names today's change";
        EXPECT_EQ(Recorded().lastRun, RecordText(2031, 12, 9, 7, 0, 0));
        const int64_t at = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 0);
        if (restarted) {
            StartAt(at - 20 * 60);
            EXPECT_FALSE(Changed()) << "made at the start after the correction";
        }
        Tick(at - 1);
        EXPECT_FALSE(Changed());
        Tick(at);
        EXPECT_TRUE(Changed()) << "no change at the real time";
        EXPECT_EQ(Recorded().lastChange, RecordText(2031, 12, 9, 7, 30, 0));

        // Set back once more, after the change the tick made: it is not made again.
        endpoint_.level = 0.5f;  // the user's own level meanwhile
        endpoint_.Clear();
        Tick(corrected + 60);
        Tick(at - 1);
        Tick(at);
        EXPECT_FALSE(Changed()) << "made a third time";
    }
}

// Started again at 07:10 while the record names today's 07:30 as made (a restart inside the
// hour that repeats when daylight saving ends: 07:30 came, and the clock went back an hour):
// the ticks do not make it again, and the record stays. A record of another day's change
// leaves today's to come.
TEST_F(MissedChange, ARestartBeforeAChangeTheRecordNamesForTodayDoesNotMakeItAgain) {
    const struct {
        const char* name;
        std::string lastChange;
        bool changes;
    } cases[] = {
        {"today's 07:30 made", RecordText(2031, 12, 9, 7, 30, 0), false},
        {"yesterday's 07:30 made", RecordText(2031, 12, 8, 7, 30, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass of the hour ran until 07:45; the second began at 07:00.
        ASSERT_TRUE(wintest::WriteFileBytes(settingsPath_, FileWithRecord(RecordText(2031, 12, 9, 7, 45, 0), c.lastChange)));
        window_.SetText(Control::当前, "50");
        endpoint_.level = 0.5f;
        endpoint_.Clear();
        const int64_t at = CalendarTimeOfLocal(2031, 12, 9, 7, 30, 0);
        StartAt(at - 20 * 60);
        EXPECT_FALSE(Changed()) << "made at the start";
        for (int64_t t = at - 2; t <= at + 1; ++t) Tick(t);
        EXPECT_EQ(Changed(), c.changes);
        EXPECT_EQ(Recorded().lastChange, c.changes ? RecordText(2031, 12, 9, 7, 30, 0) : c.lastChange);
    }
}

}  // namespace
}  // namespace kelvaro
