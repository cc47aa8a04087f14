// End-to-end: the end of the session, with the messages sent from this process as the system
// sends them. The question is answered at once and writes nothing; the end writes the record
// of the run; a close by the Restart Manager (an installer or an update) ends the program with
// exit code 0 and takes its tray icon away, also while the close question is up.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

// Sends a message of the end and gives the answer, or nullopt when the window did not answer.
std::optional<DWORD_PTR> SendEnd(HWND main, UINT message, WPARAM wp, LPARAM lp) {
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutW(main, message, wp, lp, SMTO_NORMAL, 5000, &answer) == 0) return std::nullopt;
    return answer;
}

class SessionEnd : public Scenario {
protected:
    // The program in the tray, its start recorded, and the clock a second past that record, so
    // that any later write of the record changes the file.
    Program& StartInTheTray() {
        Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "7"}}));
        p.mainWindow();
        EXPECT_TRUE(WaitUntil([&] { return TrayShowsIcons(); })) << "no tray icon";
        const std::optional<std::string> atStart = LastRun(p);
        EXPECT_TRUE(atStart.has_value()) << "the start is not recorded";
        EXPECT_TRUE(WaitUntil([&] { return RecordTextOf(UtcNow()) > atStart.value_or(""); }, Ms{2500}));
        return p;
    }
    static std::optional<std::string> LastRun(const Program& p) {
        return RunRecordValue(ReadFileBytes(p.settingsPath()), texts::kKeyLastRun);
    }
    // The record names the end's second (or the next, when the write came just after it).
    static void ExpectRecordedAt(const Program& p, std::uint64_t at) {
        const std::optional<std::string> lastRun = LastRun(p);
        EXPECT_TRUE(lastRun == RecordTextOf(at) || lastRun == RecordTextOf(at + kTicksPerSecond))
            << lastRun.value_or("(none)") << " for an end at " << RecordTextOf(at);
    }
};

// A logoff another program refused, then one that happens: the questions and the refused end
// leave the file as it was, byte for byte; the end writes the record.
TEST_F(SessionEnd, TheQuestionAndARefusedEndWriteNothingAndTheEndWritesTheRecord) {
    Program& p = StartInTheTray();
    HWND main = p.mainWindow();
    const std::optional<std::string> before = ReadFileBytes(p.settingsPath());
    for (const LPARAM why : {static_cast<LPARAM>(ENDSESSION_LOGOFF), LPARAM{0}, LPARAM{ENDSESSION_CLOSEAPP}}) {
        SCOPED_TRACE("lParam " + std::to_string(static_cast<unsigned long>(why)));
        EXPECT_EQ(SendEnd(main, WM_QUERYENDSESSION, 0, why), std::optional<DWORD_PTR>(TRUE))
            << "the program stood in the way of the end";
        EXPECT_EQ(SendEnd(main, WM_ENDSESSION, FALSE, why), std::optional<DWORD_PTR>(0));
        EXPECT_EQ(ReadFileBytes(p.settingsPath()), before) << Printable(ReadFileBytes(p.settingsPath()));
        EXPECT_TRUE(p.running());
    }

    const std::uint64_t endedAt = UtcNow();
    ASSERT_EQ(SendEnd(main, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)), std::optional<DWORD_PTR>(TRUE));
    ASSERT_EQ(SendEnd(main, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF)), std::optional<DWORD_PTR>(0));
    ExpectRecordedAt(p, endedAt);
    EXPECT_EQ(SettingsFileBytes(p), WithoutRunRecord(before)) << "the settings stay as they were";
    p.terminate();  // as the system ends the session's processes
}

enum class Asking { No, TheCloseQuestion };
void PrintTo(Asking a, std::ostream* os) { *os << (a == Asking::No ? "InTheTray" : "WhileTheCloseQuestionIsUp"); }

class SessionEndClose : public SessionEnd, public ::testing::WithParamInterface<Asking> {};

// The Restart Manager asks, then closes the program: it ends by itself with exit code 0, its
// run recorded, its tray icon gone and its instance event let go.
TEST_P(SessionEndClose, ByTheRestartManagerEndsTheProgramWithCodeZeroAndNoTrayIcon) {
    Program& p = StartInTheTray();
    HWND main = p.mainWindow();
    if (GetParam() == Asking::TheCloseQuestion) {
        ASSERT_TRUE(p.trayEvent(WM_LBUTTONUP));
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
        ASSERT_TRUE(p.click(Control::关闭));
        ASSERT_NE(p.waitMessageBox(), nullptr) << "no close question";
    }
    ASSERT_EQ(SendEnd(main, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), std::optional<DWORD_PTR>(TRUE));
    EXPECT_TRUE(p.running()) << "the question alone ended the program";
    const std::uint64_t closedAt = UtcNow();
    SendEnd(main, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);  // the window may be gone before it answers
    EXPECT_EQ(p.waitExit(), std::optional<DWORD>(0)) << "the program did not end";
    EXPECT_TRUE(WaitUntil([] { return !TrayShowsIcons(); })) << "a tray icon outlived the program";
    EXPECT_FALSE(InstanceEventExists()) << "the instance event outlived the program";
    ExpectRecordedAt(p, closedAt);
}

INSTANTIATE_TEST_SUITE_P(Closes, SessionEndClose, ::testing::Values(Asking::No, Asking::TheCloseQuestion),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace kelvaro::e2e::scenario
