// "TaskbarCreated" through the message filter, so that a window of a program run as
// administrator still hears of a new notification area. The lookup of the filter functions in
// user32 is one that hands out recorders.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/message_filter.h"
#include "win/scoped.h"
#include "win/user32_function.h"

namespace kelvaro {
namespace {

struct FilterCall {
    const char* function;
    HWND window;
    UINT message;
    DWORD action;
    bool operator==(const FilterCall&) const = default;
};
std::vector<FilterCall> g_filterCalls;
std::vector<std::string> g_lookedUp;
bool g_hasForWindow = true, g_hasForProcess = true;

BOOL WINAPI RecordForWindow(HWND window, UINT message, DWORD action, void*) {
    g_filterCalls.push_back({"ChangeWindowMessageFilterEx", window, message, action});
    return TRUE;
}
BOOL WINAPI RecordForProcess(UINT message, DWORD action) {
    g_filterCalls.push_back({"ChangeWindowMessageFilter", nullptr, message, action});
    return TRUE;
}
FARPROC RecordingLookup(const char* name) {
    g_lookedUp.emplace_back(name);
    if (g_hasForWindow && std::strcmp(name, "ChangeWindowMessageFilterEx") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordForWindow));
    if (g_hasForProcess && std::strcmp(name, "ChangeWindowMessageFilter") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordForProcess));
    return nullptr;
}

class MessageFilter : public ::testing::Test {
protected:
    void SetUp() override {
        g_filterCalls.clear();
        g_lookedUp.clear();
        g_hasForWindow = g_hasForProcess = true;
        window_.reset(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(window_);
    }
    win::ScopedWindow window_;
};

// Windows 7 and later filter per window; Vista only per process; with neither there is no
// filter to pass.
TEST_F(MessageFilter, LetsTaskbarCreatedThroughByTheFilterTheSystemHas) {
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    const struct {
        const char* system;
        bool forWindow, forProcess;
        const char* called;  // nullptr: none
        DWORD action;
    } cases[] = {
        {"Windows 7", true, true, "ChangeWindowMessageFilterEx", 1 /* MSGFLT_ALLOW */},
        {"Vista", false, true, "ChangeWindowMessageFilter", 1 /* MSGFLT_ADD */},
        {"neither", false, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        g_hasForWindow = c.forWindow;
        g_hasForProcess = c.forProcess;
        g_filterCalls.clear();
        EXPECT_EQ(ui::LetMessageThroughFilter(window_.get(), taskbarCreated, RecordingLookup), c.called != nullptr);
        if (!c.called) {
            EXPECT_TRUE(g_filterCalls.empty());
            continue;
        }
        const HWND expectedWindow = c.forWindow ? window_.get() : nullptr;
        ASSERT_EQ(g_filterCalls.size(), 1u);
        EXPECT_STREQ(g_filterCalls[0].function, c.called);
        EXPECT_EQ(g_filterCalls[0].window, expectedWindow);
        EXPECT_EQ(g_filterCalls[0].message, taskbarCreated);
        EXPECT_EQ(g_filterCalls[0].action, c.action);
    }
}

// The names looked up are user32's own: the system's lookup finds them.
TEST_F(MessageFilter, LooksUpFunctionsUser32Has) {
    g_hasForWindow = false;  // both names asked for
    ui::LetMessageThroughFilter(window_.get(), ::RegisterWindowMessageW(L"TaskbarCreated"), RecordingLookup);
    ASSERT_EQ(g_lookedUp.size(), 2u);
    for (const std::string& name : g_lookedUp) {
        SCOPED_TRACE(name);
        EXPECT_NE(win::User32Function(name.c_str()), nullptr);
    }
}

}  // namespace
}  // namespace kelvaro
