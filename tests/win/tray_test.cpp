// The tray icon against a stand-in for the shell that refuses what it is told to, as a shell
// whose notification area is not ready yet does at logon.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ui/dpi.h"
#include "ui/tray.h"
#include "win_support.h"

namespace kelvaro::wintest {
namespace {

// A shell with a notification area of one icon at most, that refuses the next `refusals` calls
// of the icon's own.
struct StandInShell {
    int refusals = 0;
    bool iconUp = false;
    int iconSize = 0;             // width of the icon it was last given
    std::wstring tip;             // the tip it was last given
    std::vector<DWORD> calls;     // every message, refused or not
    bool refuseBalloons = false;
    int balloonTries = 0;
    std::vector<std::wstring> balloons;  // "title|text" of each balloon taken

    BOOL Notify(DWORD message, NOTIFYICONDATAW* nid) {
        calls.push_back(message);
        EXPECT_EQ(nid->uID, 100u);
        if (nid->uFlags & NIF_INFO) return Balloon(message, nid);
        EXPECT_GE(nid->cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V1_SIZE));
        if (refusals > 0) {
            --refusals;
            return FALSE;
        }
        switch (message) {
        case NIM_ADD:
            if (iconUp) return FALSE;  // the shell already has it
            iconUp = true;
            break;
        case NIM_MODIFY:
            if (!iconUp) return FALSE;
            break;
        case NIM_DELETE:
            if (!iconUp) return FALSE;
            iconUp = false;
            return TRUE;
        default:
            return FALSE;
        }
        EXPECT_EQ(nid->uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(nid->uCallbackMessage, 0x8064u);
        tip.assign(nid->szTip, std::find(std::begin(nid->szTip), std::end(nid->szTip), L'\0'));
        ICONINFO info{};
        if (!::GetIconInfo(nid->hIcon, &info)) return FALSE;
        BITMAP bm{};
        ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        iconSize = bm.bmWidth;
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        return TRUE;
    }

    BOOL Balloon(DWORD message, NOTIFYICONDATAW* nid) {
        ++balloonTries;
        EXPECT_EQ(message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_EQ(nid->uFlags, static_cast<UINT>(NIF_INFO)) << "a balloon changes nothing else of the icon";
        EXPECT_EQ(nid->dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
        EXPECT_GE(nid->cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
        if (refuseBalloons || !iconUp || message != NIM_MODIFY) return FALSE;
        balloons.push_back(std::wstring(nid->szInfoTitle) + L"|" + nid->szInfo);
        return TRUE;
    }
};

StandInShell* g_shell = nullptr;
BOOL WINAPI StandInNotify(DWORD message, NOTIFYICONDATAW* nid) { return g_shell->Notify(message, nid); }

class Tray : public ::testing::Test {
protected:
    void SetUp() override {
        g_shell = &shell_;
        ASSERT_TRUE(w_.created);
        icon_ = w_.window.Icon();
        ASSERT_FALSE(icon_.empty());
    }
    void TearDown() override { g_shell = nullptr; }
    void Show() { tray_.Show(icon_, tip_); }

    StandInShell shell_;
    TestWindow w_;
    ui::TrayIcon tray_{w_.window.Handle(), &StandInNotify};
    std::vector<uint8_t> icon_;
    std::string tip_ = "Kelvaro";
};

// Each attempt asks to add and, refused, to modify (an add may report failure although the
// shell took the icon): a shell refusing n calls holds the icon after the attempt that follows.
TEST_F(Tray, ARefusedIconIsOfferedAgainAtEachRetryUntilTheShellTakesIt) {
    const struct {
        const char* what;
        int refusals;
        int retriesUntilUp;  // RetryIfMissing calls after Set before the icon is up
    } cases[] = {
        {"a shell that is ready", 0, 0},
        {"refused once: the modify that follows fails too, nothing to modify", 1, 1},
        {"refused twice: the add and the modify", 2, 1},
        {"refused three times", 3, 2},
        {"refused six times", 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tray_.Remove();
        shell_ = StandInShell{};
        shell_.refusals = c.refusals;
        Show();
        int retries = 0;
        while (!shell_.iconUp && retries < 10) {
            EXPECT_TRUE(tray_.Shown()) << "the icon is still wanted";
            tray_.RetryIfMissing();
            ++retries;
        }
        EXPECT_TRUE(shell_.iconUp);
        EXPECT_EQ(retries, c.retriesUntilUp);
        const size_t calls = shell_.calls.size();
        tray_.RetryIfMissing();
        EXPECT_EQ(shell_.calls.size(), calls) << "an icon the shell has is not offered again";
    }
}

TEST_F(Tray, ARemovedIconIsNeitherRetriedNorDeletedFromAShellThatNeverHadIt) {
    shell_.refusals = 100;
    Show();
    ASSERT_FALSE(shell_.iconUp);
    tray_.Remove();
    shell_.refusals = 0;
    shell_.calls.clear();
    tray_.RetryIfMissing();
    EXPECT_TRUE(shell_.calls.empty()) << "a removed icon was offered";
    EXPECT_FALSE(shell_.iconUp);
    EXPECT_FALSE(tray_.Shown());
}

// The icon taken away behind the program's back (the notification area lost it): the next
// change finds the modify refused and adds it.
TEST_F(Tray, AChangeOfAnIconTheShellLostAddsItAgain) {
    Show();
    ASSERT_TRUE(shell_.iconUp);
    shell_.iconUp = false;  // lost
    shell_.calls.clear();
    Show();
    EXPECT_TRUE(shell_.iconUp);
    EXPECT_EQ(shell_.calls, (std::vector<DWORD>{NIM_MODIFY, NIM_ADD}));
}

// A new notification area (TaskbarCreated) gets the icon again; one that refuses it leaves it
// to the retries.
TEST_F(Tray, ANewNotificationAreaGetsTheIconOrLeavesItToTheRetries) {
    Show();
    ASSERT_TRUE(shell_.iconUp);
    shell_.iconUp = false;  // the old area is gone with its icons
    shell_.refusals = 2;    // and the new one is not ready at once
    tray_.Restore();
    EXPECT_FALSE(shell_.iconUp);
    tray_.RetryIfMissing();
    EXPECT_TRUE(shell_.iconUp);
}

// A balloon is shown once, as soon as the shell has the icon: at once, or at the retry that
// puts the icon up, or at the next retry after the shell refused the balloon itself. A removal
// of the icon drops a balloon still waiting.
TEST_F(Tray, ABalloonWaitsForTheIconAndIsShownOnce) {
    const struct {
        const char* what;
        int iconRefusals;     // of the icon, before the balloon is asked for
        bool balloonRefused;  // the shell refuses the first try of the balloon
        int retriesUntilShown;
    } cases[] = {
        {"the icon is up", 0, false, 0},
        {"the icon is refused at first", 2, false, 1},
        {"the balloon is refused at first", 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tray_.Remove();
        shell_ = StandInShell{};
        shell_.refusals = c.iconRefusals;
        Show();
        shell_.refuseBalloons = c.balloonRefused;
        tray_.ShowBalloon(L"title", L"text");
        shell_.refuseBalloons = false;
        int retries = 0;
        while (shell_.balloons.empty() && retries < 5) {
            tray_.RetryIfMissing();
            ++retries;
        }
        EXPECT_EQ(retries, c.retriesUntilShown);
        EXPECT_EQ(shell_.balloons, std::vector<std::wstring>{L"title|text"});
        const int tries = shell_.balloonTries;
        tray_.RetryIfMissing();
        Show();  // a change of the icon (the window hidden again)
        tray_.Restore();
        EXPECT_EQ(shell_.balloonTries, tries) << "a balloon the shell took is still waiting";
        EXPECT_EQ(shell_.balloons.size(), 1u) << "shown again";
    }

    tray_.Remove();
    shell_ = StandInShell{};
    shell_.refusals = 100;
    Show();
    tray_.ShowBalloon(L"title", L"text");
    tray_.Remove();
    shell_.refusals = 0;
    Show();
    tray_.RetryIfMissing();
    EXPECT_TRUE(shell_.iconUp);
    EXPECT_TRUE(shell_.balloons.empty()) << "a balloon outlived its icon";
}

// Title and text are cut to what the record holds, with their terminating NULs.
TEST_F(Tray, ABalloonLongerThanTheShellTakesIsCut) {
    Show();
    tray_.ShowBalloon(std::wstring(100, L'T'), std::wstring(300, L'x'));
    ASSERT_EQ(shell_.balloons.size(), 1u);
    EXPECT_EQ(shell_.balloons[0], std::wstring(63, L'T') + L"|" + std::wstring(255, L'x'));
}

// The icon handed to the shell has the system's small-icon size at the system DPI, at which the
// notification area is drawn; at each display scale that size's image is made.
TEST_F(Tray, TheIconHasTheSmallIconSizeOfTheDpi) {
    const struct {
        int dpi, size;
    } cases[] = {{96, 16}, {120, 20}, {144, 24}, {168, 28}, {192, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE("dpi " + std::to_string(c.dpi));
        EXPECT_EQ(ui::SmallIconSize(c.dpi), c.size);
        const win::ScopedIcon icon = ui::IconOfSize(icon_, c.size);
        ASSERT_TRUE(icon);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
        BITMAP bm{};
        ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        EXPECT_EQ(bm.bmWidth, c.size);
    }
    ASSERT_EQ(ui::SystemDpi(), 96) << "the test prefix is at 100 %";
    Show();
    ASSERT_TRUE(shell_.iconUp);
    EXPECT_EQ(shell_.iconSize, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_TRUE(ui::IconOfSize({}, 16).get() == nullptr) << "an icon from no bytes";
}

// The tip reaches the shell as UTF-16, converted from GBK whatever the system's code page, and
// cut to 62 bytes of GBK.
TEST_F(Tray, TheTipReachesTheShellInUtf16CutTo62Bytes) {
    const struct {
        const char* what;
        std::string tip;
        std::wstring shown;
    } cases[] = {
        {"the program's", "Kelvaro", L"Kelvaro"},
        {"Chinese", ToGbk(L"\x97f3\x91cf"), L"\x97f3\x91cf"},  // 音量
        {"longer than 62 bytes", std::string(70, 'k'), std::wstring(62, L'k')},
        {"empty", "", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tip_ = c.tip;
        Show();
        ASSERT_TRUE(shell_.iconUp);
        EXPECT_EQ(shell_.tip, c.shown);
    }
}

}  // namespace
}  // namespace kelvaro::wintest
