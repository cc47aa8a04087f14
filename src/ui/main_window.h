// The main window: frameless, 282 x 78 at 96 DPI (the form scaled for the window's DPI),
// topmost, owned by an invisible tool window (so it has no taskbar button), with the form's
// controls, its once-a-second timer and its fade-in. Other parts of the program act on it only
// through these operations, on the GUI thread, which owns the window and every control of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/accessible_name.h"
#include "ui/fade_in.h"
#include "ui/form.h"
#include "ui/look_rules.h"
#include "ui/main_form.h"
#include "ui/notice_balloon.h"
#include "ui/second_ticker.h"
#include "ui/window_rules.h"
#include "win/scoped.h"

namespace kelvaro::ui {

// The main window's class: a second start finds the running instance's window by it.
inline constexpr wchar_t kMainWindowClass[] = L"KelvaroMainWindow";

// What the main window reports; the program's handlers implement it.
// What the creation of the main window came to.
enum class CreateResult {
    Failed,   // no window: nothing was made, no handler ran
    Running,  // made, and the created handler let the program run
    Ended,    // made, and the created handler ended the program (another instance runs)
};

class MainWindowEvents {
public:
    // Once, controls made, window still hidden. False: the program ends before it runs.
    virtual bool OnCreated() = 0;
    virtual void OnTextChanged(Control field) = 0;
    virtual void OnClicked(Control button) = 0;
    virtual void OnTick() = 0;                    // the timer 时钟1, also at once after a resume
    virtual void OnTrayEvent(int32_t kind) = 0;
    virtual void OnShown() = 0;
    virtual void OnActivated() = 0;
    virtual void OnGotFocus() = 0;
    virtual void OnTaskbarCreated() = 0;          // the notification area was made anew
    virtual void OnSuspending() = 0;              // the computer is about to sleep or hibernate
    virtual void OnResumed() = 0;                 // back from sleep or hibernation, before its tick
    // The session ends (log off, shut down: the process may be ended at any moment after this
    // returns), or, with mustEnd, the system closes the program while the session goes on (the
    // Restart Manager, for an installer or an update): it has to end.
    virtual void OnSessionEnding(bool mustEnd) = 0;
    virtual void OnDestroying() = 0;              // the window is being destroyed (after the loop)

protected:
    ~MainWindowEvents() = default;
};

class MainWindow {
public:
    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // Creates the owner, the window (hidden) and its controls, then runs OnCreated, whose
    // answer the result gives. `names` names the edit boxes for screen readers: the system's
    // annotation service, or a stand-in (empty: none, the boxes name themselves).
    CreateResult Create(HINSTANCE module, MainWindowEvents& events,
                        win::ComPtr<IAccPropServices> names = OpenAnnotationService());
    // Destroys the window and its owner (OnDestroying runs), once the message loop has ended:
    // never from inside a handler, whose window procedure is still on the stack.
    void Destroy();

    HWND Handle() const { return hwnd_; }
    bool Exists() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }

    bool Visible() const;
    // Shows or hides the window. The first showing takes the state recorded while the window
    // was hidden (Minimized shows it minimized); every later one shows it as it is.
    void SetVisible(bool visible);
    // Records the state; on a shown window it acts at once, on a hidden one it is only recorded.
    void SetWindowState(WindowState state);
    // The program moves the window but never sizes it, and sets its state without reading it
    // back: the general window's Width and Height setters and its state reader have no code.
    int32_t Left() const;
    int32_t Top() const;
    int32_t Width() const;
    int32_t Height() const;
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    std::vector<uint8_t> Icon() const;  // the program's icon image set, as ICO file bytes

    // Gives the window a rounded-rectangle region with corners of `corner` pixels at 96 DPI,
    // scaled for the window's DPI, and again at every change of DPI.
    void SetRoundedCorners(int corner);

    // Draws the window and its controls with the colours of `look` (High Contrast or not) from
    // now on. The window takes the system's look when it is made and again whenever the system
    // says its settings or colours changed.
    void ApplyLook(const Look& look);

    // An edit box's text (GBK). SetText runs the field's text-changed handler; ShowText only
    // shows the text and runs none.
    std::string Text(Control field) const;
    void SetText(Control field, std::string_view gbk);
    void ShowText(Control field, std::string_view gbk);
    // Whether the edit box has the keyboard focus: what is typed goes into it.
    bool HasFocus(Control field) const;

    // Starts the timer 时钟1: it ticks just after each whole second of the clock, once per
    // clock second, until the window goes; it is armed again when the system's time changes or
    // the computer resumes from sleep, and then the current second's tick runs at once unless
    // it ran already.
    void StartSecondTimer();

    // A notice at the window that blocks nothing (notice_balloon.h): shown below it until the
    // user closes or clicks it, drags the window or the window is hidden. False when none
    // could be shown.
    bool ShowNotice(const std::wstring& title, const std::wstring& text);

    // Makes the window layered at alpha 2 and fades it to opaque, `step` added every 10 ms on
    // the window's own timer (fade_in.h); a fade started during another begins again.
    void FadeIn(int32_t step);

private:
    static constexpr UINT_PTR kSecondTimerId = 1;  // 时钟1
    static constexpr UINT_PTR kFadeTimerId = 2;

    template <typename T> friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;

    // The window's messages, each to a handler of its own. A handler that gives no result
    // leaves the message to DefWindowProcW after it.
    LRESULT OnTaskbarCreated() noexcept;
    LRESULT OnTimer(WPARAM timer) noexcept;
    LRESULT OnTimeChange() noexcept;
    LRESULT OnQueryEndSession() noexcept;
    LRESULT OnEndSession(WPARAM ending, LPARAM how) noexcept;
    LRESULT OnPowerBroadcast(WPARAM event) noexcept;
    LRESULT OnCommand(WPARAM wp, LPARAM lp) noexcept;
    LRESULT OnEditColour(HDC dc) noexcept;
    LRESULT OnEraseBackground(HDC dc) noexcept;
    bool OnDrawItem(LPARAM lp) noexcept;  // false: not drawn, left to the system
    void OnSystemColoursChanged() noexcept;
    void OnSettingChange() noexcept;
    LRESULT OnLeftButtonDown() noexcept;
    void OnShowWindow(WPARAM shown) noexcept;
    void OnActivate(WPARAM how) noexcept;
    LRESULT OnSetFocus() noexcept;
    LRESULT OnTrayCallback(LPARAM event) noexcept;
    LRESULT OnDpiChanged(WPARAM dpis) noexcept;
    LRESULT OnClose() noexcept;
    void OnDestroy() noexcept;

    HWND hwnd_ = nullptr;
    win::ScopedWindow owner_;
    MainWindowEvents* events_ = nullptr;
    UINT taskbarCreated_ = 0;
    MainForm form_;
    Palette palette_{};
    win::ScopedGdiObject backgroundBrush_;
    win::ScopedGdiObject editBrush_;

    std::optional<WindowState> recordedState_;  // none recorded yet
    bool shownOnce_ = false;

    SecondTicker ticker_{kSecondTimerId, [this] { events_->OnTick(); }};

    FadeInTimer fade_{kFadeTimerId};
    NoticeBalloon notice_;
};

}  // namespace kelvaro::ui
