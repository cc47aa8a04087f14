// The edit boxes of a real main window: when their text-changed handler runs and what typing
// may put in them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ui/main_window.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::PumpFor;
using wintest::PumpUntil;
using wintest::RecordingEvents;

constexpr Control kEdits[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量,
                              Control::当前};

const char* NameOf(Control c) {
    switch (c) {
    case Control::编辑框_时: return "hour";
    case Control::编辑框_分: return "minute";
    case Control::编辑框_秒: return "second";
    case Control::目标音量: return "target";
    case Control::当前: return "current";
    default: return "other";
    }
}

class EditBoxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w_.created); }
    HWND EditWindow(Control c) const { return wintest::ControlWindow(window_, c); }

    wintest::TestWindow w_;
    RecordingEvents& events_ = w_.events;
    ui::MainWindow& window_ = w_.window;
};

TEST_F(EditBoxes, InitialTextsRunNoHandler) {
    EXPECT_EQ(events_.created, 1);
    PumpFor(200);
    EXPECT_TRUE(events_.texts.empty()) << events_.texts.size() << " handler runs, first for "
                                       << (events_.texts.empty() ? "" : NameOf(events_.texts[0].field));
    EXPECT_EQ(window_.Text(Control::编辑框_时), "");
    EXPECT_EQ(window_.Text(Control::编辑框_分), "");
    EXPECT_EQ(window_.Text(Control::编辑框_秒), "");
    EXPECT_EQ(window_.Text(Control::目标音量), "100");
    EXPECT_EQ(window_.Text(Control::当前), "100");
}

// Every set runs the handler once, with the new text already in place, also for an unchanged
// text; the system's own change notifications add no second run.
TEST_F(EditBoxes, SetTextRunsHandlerOnceWithNewTextInPlace) {
    const DWORD gui = ::GetCurrentThreadId();
    for (const Control field : kEdits) {
        SCOPED_TRACE(NameOf(field));
        events_.Clear();
        window_.SetText(field, "7");
        ASSERT_EQ(events_.texts.size(), 1u);
        window_.SetText(field, "7");
        ASSERT_EQ(events_.texts.size(), 2u);
        window_.SetText(field, "");
        PumpFor(100);
        const std::vector<std::string> expected{"7", "7", ""};
        EXPECT_EQ(events_.TextsOf(field), expected);
        ASSERT_EQ(events_.texts.size(), 3u) << "a handler of another field ran";
        for (const auto& e : events_.texts) EXPECT_EQ(e.thread, gui);
    }
}

// A text the program only shows runs no handler, neither at once nor by the system's later
// notification, and a later set of the same text still runs it once.
TEST_F(EditBoxes, ShowTextRunsNoHandlerAndALaterSetStillRunsIt) {
    for (const Control field : kEdits) {
        SCOPED_TRACE(NameOf(field));
        events_.Clear();
        window_.ShowText(field, "42");
        PumpFor(50);
        EXPECT_EQ(window_.Text(field), "42");
        EXPECT_TRUE(events_.texts.empty());
        window_.SetText(field, "42");
        EXPECT_EQ(events_.TextsOf(field), std::vector<std::string>{"42"});
    }
}

// A handler that replaces a value above 100 by "100", as the target field's does: the nested
// set runs the handler inside the outer run, which then goes on and sees the replacement.
TEST_F(EditBoxes, NestedSetTextFromHandlerRunsBeforeOuterRunGoesOn) {
    std::vector<std::string> log;
    events_.onTextChanged = [&](Control field) {
        if (field != Control::目标音量) return;
        log.push_back("enter " + window_.Text(field));
        if (std::strtol(window_.Text(field).c_str(), nullptr, 10) > 100) window_.SetText(field, "100");
        log.push_back("exit " + window_.Text(field));
    };

    struct Case {
        const char* how;
        bool typed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"set by program", false, {"enter 150", "enter 100", "exit 100", "exit 100"}},
        {"typed 1, 5, 0", true,
         {"enter 1", "exit 1", "enter 15", "exit 15", "enter 150", "enter 100", "exit 100", "exit 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window_.SetText(Control::目标音量, "");
        log.clear();
        if (c.typed)
            wintest::Type(EditWindow(Control::目标音量), L"150");
        else
            window_.SetText(Control::目标音量, "150");
        PumpFor(50);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(window_.Text(Control::目标音量), "100");
    }
}

TEST_F(EditBoxes, TypingRunsHandlerOncePerChange) {
    const HWND minute = EditWindow(Control::编辑框_分);
    ASSERT_NE(minute, nullptr);
    events_.Clear();
    wintest::Type(minute, L"12");
    wintest::Type(minute, L"\b");       // backspace
    wintest::Type(minute, L"5", true);  // posted, then dispatched by the loop
    const std::vector<std::string> expected{"1", "12", "1", "15"};
    PumpUntil([&] { return events_.texts.size() >= expected.size(); }, 2000);
    EXPECT_EQ(events_.TextsOf(Control::编辑框_分), expected);
    EXPECT_EQ(events_.texts.size(), expected.size());
    EXPECT_EQ(window_.Text(Control::编辑框_分), "15");

    // Edits that change nothing run no handler.
    events_.Clear();
    ::SendMessageW(minute, EM_SETSEL, 0, 0);
    wintest::Type(minute, L"\b");  // backspace with the caret in front of the text
    ::SendMessageW(minute, WM_CLEAR, 0, 0);
    ::SendMessageW(minute, WM_CUT, 0, 0);
    ::SendMessageW(minute, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    PumpFor(50);
    EXPECT_TRUE(events_.texts.empty()) << events_.texts.size() << " handler runs";
    EXPECT_EQ(window_.Text(Control::编辑框_分), "15");
}

// The typing limit counts GBK bytes: U+65F6 (时) is two of them. A refused character neither
// changes the text nor runs the handler.
TEST_F(EditBoxes, TypingLimitCountsGbkBytes) {
    const std::string shi = "\xCA\xB1";  // 时 in GBK
    struct Case {
        Control field;
        const wchar_t* typed;
        std::string final;
        std::vector<std::string> handled;
    };
    const Case cases[] = {
        {Control::编辑框_时, L"123", "12", {"1", "12"}},
        {Control::编辑框_分, L"599", "59", {"5", "59"}},
        {Control::编辑框_秒, L"000", "00", {"0", "00"}},
        {Control::编辑框_时, L"\u65F6", shi, {shi}},
        {Control::编辑框_时, L"\u65F61", shi, {shi}},
        {Control::编辑框_时, L"1\u65F6", "1", {"1"}},
        {Control::目标音量, L"1234", "123", {"1", "12", "123"}},
        {Control::当前, L"1234", "123", {"1", "12", "123"}},
        {Control::当前, L"\u65F612", shi + "1", {shi, shi + "1"}},
        {Control::当前, L"\u65F6\u65F6", shi, {shi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.field)) + " typed " + wintest::ToGbk(c.typed));
        const HWND edit = EditWindow(c.field);
        ASSERT_NE(edit, nullptr);
        window_.SetText(c.field, "");
        events_.Clear();
        wintest::Type(edit, c.typed);
        PumpFor(30);
        EXPECT_EQ(window_.Text(c.field), c.final);
        EXPECT_EQ(events_.TextsOf(c.field), c.handled);
    }
}

TEST_F(EditBoxes, TextSetByProgramIsNotLimited) {
    const std::string twoIdeographs = "\xCA\xB1\xCA\xB1";
    const struct {
        Control field;
        std::string text;
    } cases[] = {
        {Control::编辑框_时, "4294967297"},
        {Control::编辑框_秒, twoIdeographs},
        {Control::当前, "12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NameOf(c.field));
        events_.Clear();
        window_.SetText(c.field, c.text);
        EXPECT_EQ(window_.Text(c.field), c.text);
        EXPECT_EQ(events_.TextsOf(c.field), std::vector<std::string>{c.text});
    }
}

// A block of UTF-16 units for the clipboard, exactly as given: no terminating NUL is added.
HGLOBAL UnitsBlock(std::wstring_view units) {
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(wchar_t));
    if (!block) return nullptr;
    auto* p = static_cast<wchar_t*>(::GlobalLock(block));
    std::copy(units.begin(), units.end(), p);
    ::GlobalUnlock(block);
    return block;
}

bool PutOnClipboard(HWND owner, HGLOBAL block) {
    if (!::OpenClipboard(owner)) return false;
    const bool put = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, block);
    ::CloseClipboard();
    return put;
}

// Paste with the whole text selected, as a user replaces a field's text with Ctrl+V.
void PasteOver(HWND edit) {
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, WM_PASTE, 0, 0);
}

// A paste takes the clipboard text up to its first line break and as much of it as the
// field's limit lets through.
TEST_F(EditBoxes, PasteKeepsFirstLineWithinLimit) {
    const struct {
        Control field;
        std::wstring_view clip;  // the block's units, terminating NUL included
        std::string pasted;
    } cases[] = {
        {Control::当前, {L"42\0", 3}, "42"},
        {Control::当前, {L"12345\0", 6}, "123"},
        {Control::编辑框_时, {L"7\r\n8\0", 5}, "7"},
        {Control::目标音量, {L"5\0" L"99\0", 5}, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.field)) + " pasted " + wintest::ToGbk(c.clip));
        const HWND edit = EditWindow(c.field);
        ASSERT_TRUE(PutOnClipboard(edit, UnitsBlock(c.clip)));
        PasteOver(edit);
        EXPECT_EQ(window_.Text(c.field), c.pasted);
    }
}

// Clipboard data from another program need not end in a NUL: the paste reads no further
// than the block's size. Wine puts a NUL into the last unit of a block handed to
// SetClipboardData and then gives this process its own block back from GetClipboardData,
// so the test shrinks that block afterwards to one unit: the memory right behind it still
// holds the digits it was filled with, which a read past the block would paste.
TEST_F(EditBoxes, PasteReadsNoFurtherThanTheBlock) {
    const HWND edit = EditWindow(Control::当前);
    HGLOBAL block = UnitsBlock(L"19999999999999999999999999999999");
    ASSERT_TRUE(PutOnClipboard(edit, block));
    ASSERT_EQ(::GlobalReAlloc(block, sizeof(wchar_t), 0), block);
    ASSERT_EQ(::GlobalSize(block), sizeof(wchar_t));
    PasteOver(edit);
    EXPECT_EQ(window_.Text(Control::当前), "1");
}

}  // namespace
}  // namespace kelvaro
