// End-to-end: the program's life across real process starts. Set up once on a first run, ended
// with Yes, then started the way the system starts it at logon (the autostart value's command
// line, from another current directory): hidden in the tray, the fields as they were shown,
// and at the chosen second the target set.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;
using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;

// The level the tests' endpoint starts at in a restarted program: neither 100 % nor a target
// typed here, so that the target's set stands out in the record.
constexpr int kLevelAtLogon = 30;

// A daily time chosen so that the restart is over before it comes.
struct ChosenTime {
    std::uint64_t at;  // the UTC instant its second begins
    std::string hour, minute, second;
};

// The first local second that begins 3 s from now or later (3 to 4 s ahead).
ChosenTime TimeAhead() {
    const std::uint64_t at = (SecondOf(UtcNow() + 3000 * kTicksPerMs) + 1) * kTicksPerSecond;
    const SYSTEMTIME local = LocalTimeOf(at);
    return {at, std::to_string(local.wHour), std::to_string(local.wMinute), std::to_string(local.wSecond)};
}

class Lifecycle : public Scenario {
protected:
    // Types the time as a user does, the second first, so that no tick can match before that
    // second whatever the other two hold meanwhile.
    static void TypeTime(Program& p, const ChosenTime& t) {
        for (const auto& [field, text] : {std::pair{Control::编辑框_秒, t.second}, std::pair{Control::编辑框_分, t.minute},
                                          std::pair{Control::编辑框_时, t.hour}}) {
            ASSERT_TRUE(p.clear(field));
            ASSERT_TRUE(p.type(field, text));
        }
    }

    static void CloseWithYes(Program& p) {
        ASSERT_TRUE(p.click(Control::关闭));
        HWND box = p.waitMessageBox();
        ASSERT_NE(box, nullptr) << "no close question";
        ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDYES); }));
        ASSERT_EQ(p.waitExit(), std::optional<DWORD>(0)) << "Yes ends the program";
    }

    // The autostart value's data: the command the system runs at logon.
    static std::wstring AutostartCommand() {
        return ReadRegistryText(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue).value_or(L"(no value)");
    }

    // Starts the program from the autostart value's command line, as the logon does: no
    // application name, the quotes as stored, the system folder as current directory.
    Program& StartAtLogon(const std::wstring& runName) {
        LaunchOptions o;
        o.runName = runName;
        o.keepRunDirectory = true;
        o.commandLine = AutostartCommand();
        o.currentDirectory = L"C:\\windows";
        o.prepareEndpoint = [](EndpointControl& e) { e.SetLevel(Device::A, LevelOf(kLevelAtLogon)); };
        return Start(o);
    }

    // Started hidden in the tray with the fields showing what was shown before.
    static void ExpectHiddenWith(Program& p, const std::vector<std::string>& fields) {
        HWND main = p.mainWindow();
        EXPECT_FALSE(::IsWindowVisible(main)) << "with its settings the program starts hidden";
        EXPECT_TRUE(TrayShowsIcons()) << "its icon is in the tray";
        const Control order[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Shown(p, order[i]), fields[i]) << PlaceOf(order[i]).name;
    }

    // At the chosen second, and not before, the endpoint is set to the target.
    static void ExpectTargetSetAt(Program& p, const ChosenTime& t, int percent) {
        ASSERT_LT(UtcNow(), t.at) << "the restart took too long to see the chosen second";
        EndpointControl& e = p.endpoint();
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto r = e.SetsSince(0);
                return !r.empty() && r.back().time >= t.at + kTicksPerSecond;
            },
            8000ms))
            << Describe(e.SetsSince(0));
        const auto record = e.SetsSince(0);
        SCOPED_TRACE("sets: " + Describe(record) + "; chosen second " + t.second);
        const Set target{Device::A, LevelOf(percent)};
        for (const Set& s : Sets(Between(record, 0, t.at))) EXPECT_NE(s, target) << "the target before its second";
        const std::vector<Set> inSecond = Sets(Between(record, t.at, t.at + kTicksPerSecond));
        ASSERT_FALSE(inSecond.empty()) << "no set in the chosen second";
        EXPECT_EQ(inSecond.back(), target) << "the target is set in the chosen second";
        EXPECT_EQ(e.Level(Device::A), target.level);
    }
};

struct FirstRunCase {
    const char* name;
    std::optional<std::string> typedTarget;  // nullopt: the target left as shown, 100
    std::string target;
};
void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.name; }

class FirstRunThenLogon : public Lifecycle, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunThenLogon, StartsHiddenWithTheFieldsShownAndSetsTheTargetAtItsSecond) {
    const FirstRunCase& c = GetParam();
    Program& first = Start();
    HWND main = first.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a first run shows the window";
    ASSERT_EQ(Shown(first, Control::目标音量), "100");
    if (c.typedTarget) {
        ASSERT_TRUE(first.clear(Control::目标音量));
        ASSERT_TRUE(first.type(Control::目标音量, *c.typedTarget));
    }
    const ChosenTime t = TimeAhead();
    TypeTime(first, t);
    CloseWithYes(first);
    EXPECT_EQ(ToGbk(AutostartCommand()), ToGbk(L"\"" + first.exePath() + L"\""));

    Program& again = StartAtLogon(RunName());
    ExpectHiddenWith(again, {t.hour, t.minute, t.second, c.target});
    ExpectTargetSetAt(again, t, std::stoi(c.target));
}

INSTANTIATE_TEST_SUITE_P(Targets, FirstRunThenLogon,
                         ::testing::Values(FirstRunCase{"LeftAt100", std::nullopt, "100"},
                                           FirstRunCase{"Typed", "64", "64"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A target changed in the program started hidden is the one loaded and applied at the next start.
TEST_F(Lifecycle, ATargetChangedFromTheTrayIsLoadedAndAppliedAtTheNextStart) {
    LaunchOptions o;
    o.settings = SettingsBytes({{kKeyHour, "1"}, {kKeyMinute, "2"}, {kKeySecond, "3"}, {kKeyTarget, "100"}});
    Program& first = Start(o);
    HWND main = first.mainWindow();
    ASSERT_FALSE(::IsWindowVisible(main));
    ASSERT_TRUE(first.trayEvent(WM_LBUTTONUP));
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "a tray click shows the window";
    ASSERT_TRUE(first.clear(Control::目标音量));
    ASSERT_TRUE(first.type(Control::目标音量, "45"));
    const ChosenTime t = TimeAhead();
    TypeTime(first, t);
    CloseWithYes(first);

    Program& again = StartAtLogon(RunName());
    ExpectHiddenWith(again, {t.hour, t.minute, t.second, "45"});
    ExpectTargetSetAt(again, t, 45);
}

// Moved to another folder and started there, the program registers its new path and starts as
// on a first run: the settings left in the old folder (its current directory here) are not read.
TEST_F(Lifecycle, MovedToAnotherFolderItRegistersTheNewPathAndReadsNoOldSettings) {
    const std::wstring oldName = RunName() + L"-old";
    const std::wstring newName = RunName() + L"-new";
    LaunchOptions o;
    o.runName = oldName;
    Program& first = Start(o);
    first.mainWindow();
    ASSERT_TRUE(first.type(Control::编辑框_时, "7"));
    ASSERT_TRUE(first.clear(Control::目标音量));
    ASSERT_TRUE(first.type(Control::目标音量, "20"));
    CloseWithYes(first);
    const std::wstring oldDir = first.runDirectory();
    const std::wstring oldExe = first.exePath();
    const std::optional<std::string> oldFile = ReadFileBytes(first.settingsPath());
    const std::optional<std::string> oldSettings = WithoutRunRecord(oldFile);
    ASSERT_EQ(Printable(oldSettings),
              Printable(SettingsBytes({{kKeyHour, "7"}, {kKeyMinute, ""}, {kKeySecond, ""}, {kKeyTarget, "20"}})));

    const std::wstring newDir = PrepareRunDirectory(newName);
    ASSERT_TRUE(::MoveFileW(oldExe.c_str(), (newDir + L"Kelvaro.exe").c_str())) << "the exe could not be moved";
    LaunchOptions moved;
    moved.runName = newName;
    moved.keepRunDirectory = true;
    moved.currentDirectory = oldDir;
    Program& there = Start(moved);
    HWND main = there.mainWindow();

    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; })) << "no settings there: a first run";
    EXPECT_EQ(Shown(there, Control::编辑框_时), "");
    EXPECT_EQ(Shown(there, Control::目标音量), "100");
    EXPECT_EQ(ToGbk(AutostartCommand()), ToGbk(L"\"" + newDir + L"Kelvaro.exe\"")) << "the value follows the exe";
    // Written over, the value is still text with its terminating NUL.
    const std::optional<RegistryValue> value = ReadRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(HexBytes(value->bytes), HexBytes(ToGbk(L"\"" + newDir + L"Kelvaro.exe\"") + std::string(1, '\0')));
    EXPECT_FALSE(FileIsThere(there.settingsPath())) << "nothing is written before a change";
    EXPECT_EQ(ReadFileBytes(oldDir + L"Kelvaro.ini"), oldFile) << "the old folder's settings stay as they were";
}

}  // namespace
}  // namespace kelvaro::e2e::scenario
