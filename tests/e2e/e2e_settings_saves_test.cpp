// End-to-end: the settings file while something else has its hands on it: another process
// holding it without sharing while the user types, and the program killed in the middle of its
// saves. The file always holds whole settings, old or new, under its own name, and no file of
// the program's is left beside it. And a folder where no save can ever be made: the user is
// told once, at the tray icon or at the window; a held save never tells.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_scenario.h"
#include "notification_area.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;
using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;

// The names in a folder, "." and ".." left out.
std::set<std::wstring> EntriesOf(const std::wstring& folder) {
    const std::vector<std::wstring> names = testsupport::NamesIn(folder);
    return {names.begin(), names.end()};
}

std::string Describe(const std::set<std::wstring>& names) {
    std::string out;
    for (const std::wstring& n : names) out += (out.empty() ? "" : ", ") + ToGbk(n);
    return out;
}

const std::set<std::wstring> kExeAndSettings = {L"Kelvaro.exe", L"Kelvaro.ini"};

class SettingsSaves : public Scenario {};

// An antivirus scan or the indexer holds the file without sharing for 1.5 s while two fields
// are edited: once it lets go, the file holds both edits and every other line as it was.
TEST_F(SettingsSaves, AnEditMadeWhileAnotherProcessHoldsTheFileIsSavedOnceItLetsGo) {
    const std::string before = "; by hand\r\n" +
                               SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "20"}}) +
                               "\r\n[other]\r\nx = 1\r\n";
    Program& p = StartWithSettings(before);
    p.mainWindow();
    ASSERT_EQ(Shown(p, Control::目标音量), "20");
    ASSERT_TRUE(SettingsFileBytes(p) == before) << "loading wrote something";
    {
        win::ScopedFileHandle held = testsupport::HoldFile(p.settingsPath(), 0);
        ASSERT_TRUE(held) << "error " << ::GetLastError();
        ASSERT_TRUE(p.setText(Control::目标音量, "35") && p.sync(Control::目标音量));
        ASSERT_TRUE(p.setText(Control::编辑框_时, "8") && p.sync(Control::编辑框_时));
        ::Sleep(1500);  // the other process's hold, not a wait for the program
        EXPECT_TRUE(p.running());
    }
    const std::string after = "; by hand\r\n" +
                              SettingsBytes({{kKeyHour, "8"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "35"}}) +
                              "\r\n[other]\r\nx = 1\r\n";
    EXPECT_TRUE(WaitUntil([&] { return SettingsFileBytes(p) == after; }, Ms{4000}))
        << Printable(SettingsFileBytes(p));
    EXPECT_EQ(Describe(EntriesOf(p.runDirectory())), Describe(kExeAndSettings));
    EXPECT_EQ(Shown(p, Control::目标音量), "35");
    EXPECT_EQ(Shown(p, Control::编辑框_时), "8");
}

// A full scan, a sync client or a backup holds the file for 15 s while a field is edited: the
// edit is in the file within a few seconds after it lets go, every other line as it was; a field
// edited after the first ten seconds of the hold lands with it.
TEST_F(SettingsSaves, AnEditHeldForFifteenSecondsIsSavedOnceTheHoldEnds) {
    const auto file = [](const std::string& hour, const std::string& minute) {
        return "; by hand\r\n" +
               SettingsBytes({{kKeyHour, hour}, {kKeyMinute, minute}, {kKeySecond, "0"}, {kKeyTarget, "20"}}) +
               "\r\n[other]\r\nx = 1\r\n";
    };
    Program& p = StartWithSettings(file("7", "30"));
    p.mainWindow();
    ASSERT_EQ(Shown(p, Control::编辑框_分), "30");
    {
        win::ScopedFileHandle held = testsupport::HoldFile(p.settingsPath(), 0);
        ASSERT_TRUE(held) << "error " << ::GetLastError();
        const ULONGLONG start = ::GetTickCount64();
        ASSERT_TRUE(p.setText(Control::编辑框_分, "45") && p.sync(Control::编辑框_分));
        // The other process's hold, not a wait for the program.
        EXPECT_FALSE(WaitUntil([&] { return !p.running(); }, Ms{12'000}));
        ASSERT_TRUE(p.setText(Control::编辑框_时, "8") && p.sync(Control::编辑框_时));  // after the first ten seconds
        const long long left = static_cast<long long>(start + 15'000) - static_cast<long long>(::GetTickCount64());
        EXPECT_FALSE(WaitUntil([&] { return !p.running(); }, Ms{left > 0 ? left : 0}));
        EXPECT_TRUE(SettingsFileBytes(p) == std::nullopt) << "read while held";
    }
    EXPECT_TRUE(WaitUntil([&] { return SettingsFileBytes(p) == file("8", "45"); }, Ms{7000}))
        << Printable(SettingsFileBytes(p));
    EXPECT_EQ(Describe(EntriesOf(p.runDirectory())), Describe(kExeAndSettings));
}

// ---------------------------------------------------------------------------------------
// Saves that can never be made.

// What the user is told, with the settings file's full path.
std::wstring SavesFailText(Program& p) { return FromGbk(texts::kSavesFailText) + L"\n" + p.settingsPath(); }

// The program's notices at its window: its shown tooltip windows (balloons).
std::vector<HWND> ShownNotices(Program& p) {
    std::vector<HWND> out;
    for (HWND w : p.topLevelWindows())
        if (ClassNameOf(w) == L"tooltips_class32" && ::IsWindowVisible(w)) out.push_back(w);
    return out;
}

std::string DescribeBalloons(const std::vector<StandInNotificationArea::Balloon>& balloons) {
    std::string out;
    for (const auto& b : balloons) out += "[" + ToGbk(b.title) + "] " + ToGbk(b.text) + "; ";
    return out.empty() ? "(none)" : out;
}

// Several edits, each waited for, then two ticks, in which a notice could come again.
void EditSeveralTimes(Program& p) {
    for (const char* minute : {"5", "6", "7"})
        ASSERT_TRUE(p.setText(Control::编辑框_分, minute) && p.sync(Control::编辑框_分));
    for (int tick = 0; tick < 2; ++tick) ASSERT_TRUE(WaitForNextSet(p.endpoint())) << "no tick";
    ASSERT_TRUE(p.sync());
}

struct UnwritableCase {
    const char* name;
    bool withSettings;                      // Kelvaro.ini is there: a start in the tray
    bool (*block)(const std::wstring& dir);  // makes every save there fail
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnwritable : public Scenario, public ::testing::WithParamInterface<UnwritableCase> {};

// No save can be made there (as in a folder Controlled Folder Access protects, or one without
// the right to write): at the first save that fails the user is told once, in Chinese, with the
// file's path: at the tray icon when the window is hidden, at the window when it is shown
// (a first run). The program runs on, the fields keep what was typed, and more edits tell
// nothing more.
TEST_P(SettingsUnwritable, TellsOnceThatTheSettingsCannotBeSaved) {
    const UnwritableCase& c = GetParam();
    StandInNotificationArea area(0);  // refuses nothing; notes the balloons it hands on
    ASSERT_TRUE(area.made());
    LaunchOptions o;
    o.runName = RunName();
    const std::wstring dir = PrepareRunDirectory(o.runName);
    const std::string settings = SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, "30"}, {kKeySecond, "0"}, {kKeyTarget, "20"}});
    if (c.withSettings) WriteFileBytes(dir + L"Kelvaro.ini", settings);
    ASSERT_TRUE(c.block(dir));
    o.keepRunDirectory = true;
    Program& p = Start(o);
    HWND main = p.mainWindow();

    if (c.withSettings) {
        // The start's own save (its record of the run) already fails: told at the tray icon.
        ASSERT_TRUE(WaitUntil([&] { return !area.balloons().empty(); }, 5s)) << "no balloon";
        const auto balloons = area.balloons();
        EXPECT_EQ(ToGbk(balloons.front().title), texts::kSavesFailTitle);
        EXPECT_EQ(ToGbk(balloons.front().text), ToGbk(SavesFailText(p)));
        EXPECT_FALSE(::IsWindowVisible(main));
        EXPECT_EQ(Shown(p, Control::编辑框_分), "30");
        EditSeveralTimes(p);
        EXPECT_EQ(area.balloons().size(), 1u) << DescribeBalloons(area.balloons());
        EXPECT_TRUE(ShownNotices(p).empty());
        EXPECT_EQ(Printable(SettingsFileBytes(p)), Printable(settings)) << "the read-only file stays";
    } else {
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows the window";
        ASSERT_TRUE(WaitForNextSet(p.endpoint())) << "no tick";
        EXPECT_TRUE(ShownNotices(p).empty()) << "nothing was saved yet";
        ASSERT_TRUE(p.setText(Control::编辑框_分, "5") && p.sync(Control::编辑框_分));
        ASSERT_TRUE(WaitUntil([&] { return !ShownNotices(p).empty(); }, 3s))
            << "no notice at the window; in the folder: " << Describe(EntriesOf(p.runDirectory()));
        const HWND notice = ShownNotices(p).front();
        EXPECT_EQ(Printable(ReadText(notice)), Printable(ToGbk(SavesFailText(p))));
        // It blocks nothing: the window still takes edits and the ticks go on.
        EXPECT_TRUE(WaitForNextSet(p.endpoint())) << "no tick while the notice is up";
        ASSERT_TRUE(p.setText(Control::目标音量, "35") && p.sync(Control::目标音量));
        EXPECT_EQ(Shown(p, Control::目标音量), "35");
        // A click closes it.
        ::PostMessageW(notice, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::PostMessageW(notice, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_TRUE(WaitUntil([&] { return ShownNotices(p).empty(); }, 3s)) << "the notice stays after a click";
        EditSeveralTimes(p);
        EXPECT_TRUE(ShownNotices(p).empty()) << "told a second time";
        EXPECT_TRUE(area.balloons().empty()) << DescribeBalloons(area.balloons());
        EXPECT_FALSE(FileIsThere(p.settingsPath()));
    }
    EXPECT_TRUE(p.running());
    EXPECT_EQ(Shown(p, Control::编辑框_分), "7");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SettingsUnwritable,
    ::testing::Values(UnwritableCase{"ReadOnlyFileAtAHiddenStart", true,
                                     [](const std::wstring& dir) {
                                         return ::SetFileAttributesW((dir + L"Kelvaro.ini").c_str(),
                                                                     FILE_ATTRIBUTE_READONLY) != FALSE;
                                     }},
                      // No save's new file can be made: a folder of its name is in the way. (Here
                      // a folder's rights do not stop the tests, run as root, and Wine deletes a
                      // read-only new file in the way, which Windows refuses.)
                      UnwritableCase{"NewFileRefusedAtAFirstRun", false,
                                     [](const std::wstring& dir) {
                                         return ::CreateDirectoryW((dir + L"Kelvaro.ini.new").c_str(), nullptr) !=
                                                FALSE;
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A scanner holds the file open with read sharing only, so that no save can replace it for a
// while, while the window is shown: edits are kept and land once it lets go, and the user is
// told nothing, at the window or at the tray icon.
TEST_F(SettingsSaves, ASaveHeldByAScannerTellsNothing) {
    StandInNotificationArea area(0);
    ASSERT_TRUE(area.made());
    const auto file = [](const std::string& minute) {
        return SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, minute}, {kKeySecond, "0"}, {kKeyTarget, "20"}});
    };
    Program& p = StartWithSettings(file("30"));
    HWND main = p.mainWindow();
    ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
    {
        win::ScopedFileHandle held = testsupport::HoldFile(p.settingsPath(), FILE_SHARE_READ);
        ASSERT_TRUE(held) << "error " << ::GetLastError();
        EditSeveralTimes(p);
        EXPECT_TRUE(SettingsFileBytes(p) == file("30")) << "replaced while held";
        EXPECT_TRUE(ShownNotices(p).empty());
        EXPECT_TRUE(area.balloons().empty()) << DescribeBalloons(area.balloons());
    }
    EXPECT_TRUE(WaitUntil([&] { return WithoutRunRecord(SettingsFileBytes(p)) == file("7"); }, Ms{7000}))
        << Printable(SettingsFileBytes(p));
    EXPECT_TRUE(ShownNotices(p).empty());
    EXPECT_TRUE(area.balloons().empty()) << DescribeBalloons(area.balloons());
}

// The program killed at random moments while another thread of the test keeps editing the
// target: after every kill Kelvaro.ini holds whole settings with one of the targets written,
// and the next start leaves nothing but the exe and the file in the folder.
// The 40 kills run as four tests of ten, side by side, each with moments of its own.
constexpr int kKillShards = 4;
class SettingsSavesKilled : public Scenario, public ::testing::WithParamInterface<int> {};

TEST_P(SettingsSavesKilled, AProgramKilledWhileItSavesKeepsItsFile) {
    constexpr int kKills = 40 / kKillShards;
    LaunchOptions o;
    o.runName = RunName();
    o.settings = SettingsBytes({{kKeyHour, "1"}, {kKeyMinute, "2"}, {kKeySecond, "3"}, {kKeyTarget, "0"}});
    std::mt19937 random(20261224 + GetParam());
    std::uniform_int_distribution<int> delayMs(0, 25);
    int kills = 0, lost = 0, leftMoment = 0, leftAfterStart = 0, broken = 0;
    long long edits = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        Program& p = Start(o);
        o.settings.reset();
        o.keepRunDirectory = true;
        p.mainWindow();
        // What the start left: the file, and nothing of an earlier save's.
        if (EntriesOf(p.runDirectory()) != kExeAndSettings) {
            ++leftAfterStart;
            ADD_FAILURE() << "after the start: " << Describe(EntriesOf(p.runDirectory()));
        }
        const HWND target = p.control(Control::目标音量);
        ASSERT_NE(target, nullptr);

        std::atomic<bool> stop{false};
        std::atomic<int> made{0};
        std::thread editor([&] {
            for (int i = 0; !stop; ++i) {
                if (!WriteText(target, std::to_string((kill + i) % 100))) break;  // gone
                ++made;
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return made > 2; }, Ms{3000})) << "no edits";
        ::Sleep(static_cast<DWORD>(delayMs(random)));  // a random moment among the saves
        p.terminate();
        ++kills;
        stop = true;
        editor.join();
        edits += made;

        const std::optional<std::string> file = SettingsFileBytes(p);
        if (!file) {
            ++lost;
            ADD_FAILURE() << "the settings file is gone";
            break;  // the next start would be a first run
        }
        bool whole = false;
        for (int t = 0; t < 100 && !whole; ++t)
            whole = *file == SettingsBytes({{kKeyHour, "1"}, {kKeyMinute, "2"}, {kKeySecond, "3"},
                                            {kKeyTarget, std::to_string(t)}});
        if (!whole) {
            ++broken;
            ADD_FAILURE() << "not a whole settings file: " << Printable(file);
        }
        std::set<std::wstring> beside = EntriesOf(p.runDirectory());
        beside.erase(L"Kelvaro.exe");
        beside.erase(L"Kelvaro.ini");
        if (!beside.empty()) {
            ++leftMoment;
            // Only the one new file of an unfinished save, which the next start removes.
            EXPECT_EQ(Describe(beside), "Kelvaro.ini.new");
        }
    }
    std::printf("%d kills during %lld edits: %d files lost, %d broken, %d kills left the new file of an unfinished "
                "save (%d left something after the next start)\n",
                kills, edits, lost, broken, leftMoment, leftAfterStart);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(kills, kKills);
}
INSTANTIATE_TEST_SUITE_P(Shards, SettingsSavesKilled, ::testing::Range(0, kKillShards));

}  // namespace
}  // namespace kelvaro::e2e::scenario
