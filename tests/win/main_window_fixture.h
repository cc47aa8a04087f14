// The fixture of the tests that make one main window in this process, and what they share.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/main_window.h"
#include "win_support.h"

namespace kelvaro::wintest {

// A main window made for each test, hidden at the form's place.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = std::make_unique<TestWindow>();
        ASSERT_TRUE(w_->created);
    }
    ui::MainWindow& window() { return w_->window; }
    HWND hwnd() { return w_->window.Handle(); }
    RECT Rect() {
        RECT rc{};
        ::GetWindowRect(hwnd(), &rc);
        return rc;
    }

    std::unique_ptr<TestWindow> w_;
};

inline std::wstring ClassOf(HWND h) {
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return name;
}

}  // namespace kelvaro::wintest
