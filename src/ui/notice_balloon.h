// A notice beside a window that blocks nothing: a balloon (the common controls' tooltip in its
// balloon form, tracking, with a title, the warning icon and a close button) pointing at the
// window's lower edge. It stays until the user closes it or clicks it, or the program hides it
// (the window went to the tray); nothing waits for it.
#pragma once

#include <windows.h>

#include <string>

#include "win/scoped.h"

namespace kelvaro::ui {

class NoticeBalloon {
public:
    NoticeBalloon() = default;
    NoticeBalloon(const NoticeBalloon&) = delete;
    NoticeBalloon& operator=(const NoticeBalloon&) = delete;
    ~NoticeBalloon();

    // Shows the title and the text (lines split at "\n") below the middle of the owner window,
    // in place of a notice shown before. False when no balloon could be made.
    bool Show(HWND owner, const std::wstring& title, const std::wstring& text);
    void Hide();
    // Lets the balloon go: destroyed, or forgotten when it went with its owner already.
    void Release();

private:
    static LRESULT CALLBACK SubclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR self) noexcept;
    bool Make(HWND owner);

    win::ScopedWindow balloon_;
    HWND owner_ = nullptr;
};

}  // namespace kelvaro::ui
