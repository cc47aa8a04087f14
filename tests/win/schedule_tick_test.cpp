// The schedule's tick on a real main window, with its clock set by the test: when a tick
// makes the day's change (also after 2038), what the change does to the fields, the settings
// file and the volume, the default device followed after it, and the program ending right
// after one.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/schedule_tick.h"
#include "schedule/default_device_check_rules.h"
#include "schedule/schedule_rules.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "schedule_fixture.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::CalendarTimeOfLocal;
using wintest::LevelOf;

class ScheduleTick : public wintest::ScheduleOnAWindow {};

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


}  // namespace
}  // namespace kelvaro
