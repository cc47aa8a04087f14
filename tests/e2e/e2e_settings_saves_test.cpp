// End-to-end: the settings file while something else has its hands on it: another process
// holding it without sharing while the user types, and the program killed in the middle of its
// saves. The file always holds whole settings, old or new, under its own name, and no file of
// the program's is left beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;
using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;

// The names in a folder, "." and ".." left out.
std::set<std::wstring> EntriesOf(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    win::ScopedFind search(::FindFirstFileW((folder + L"*").c_str(), &found));
    if (!search) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (::FindNextFileW(search.get(), &found));
    return names;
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
        win::ScopedFileHandle held(::CreateFileW(p.settingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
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
        win::ScopedFileHandle held(::CreateFileW(p.settingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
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
