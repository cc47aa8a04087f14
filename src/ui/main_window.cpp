#include "ui/main_window.h"

#include "ui/centring_rules.h"
#include "ui/icon_resource.h"
#include "ui/look.h"
#include "ui/message_filter.h"
#include "ui/resource_ids.h"
#include "ui/tray_rules.h"
#include "ui/window_class.h"

namespace kelvaro::ui {
namespace {

constexpr const wchar_t* kMainClass = kMainWindowClass;
constexpr wchar_t kOwnerClass[] = L"KelvaroOwner";

// Frame bits a top-level window is given by default; the main window has none of them.
constexpr LONG kFrameBits = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;

// Sent when the window has moved to a display of another scale (Windows 8.1 and later).
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED
// The DPIs of displays: 50 % to 1000 %.
constexpr int kLowestDpi = 48;
constexpr int kHighestDpi = 960;

HWND CreateOwner(HINSTANCE module) {
    WNDCLASSEXW wc{};
    if (!::GetClassInfoExW(module, kOwnerClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = module;
        wc.lpszClassName = kOwnerClass;
        ::RegisterClassExW(&wc);
    }
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, module, nullptr);
}

RECT RectOf(HWND window) {
    RECT rc{};
    ::GetWindowRect(window, &rc);
    return rc;
}

}  // namespace

MainWindow::~MainWindow() { Destroy(); }

CreateResult MainWindow::Create(HINSTANCE module, MainWindowEvents& events, win::ComPtr<IAccPropServices> names) {
    events_ = &events;
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    owner_.reset(CreateOwner(module));

    const HICON classIcon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_KELVARO),
                                                            IMAGE_ICON, 32, 32, LR_SHARED));
    RegisterWindowClassOnce<MainWindow>(module, kMainClass, ::GetSysColorBrush(COLOR_BTNFACE),
                                        ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */), classIcon);
    const WindowSpec& w = kMainWindowSpec;
    ::CreateWindowExW(0, kMainClass, L"", WS_MINIMIZEBOX | WS_CLIPCHILDREN, w.left, w.top, w.width,
                      w.height, owner_.get(), nullptr, module, this);
    if (!hwnd_) return CreateResult::Failed;
    // Run as administrator, the window would otherwise never hear of a new notification area.
    LetMessageThroughFilter(hwnd_, taskbarCreated_);

    // A top-level window is given a caption at creation; take every frame bit away again.
    const LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
    ::SetWindowLongW(hwnd_, GWL_STYLE, (style & ~kFrameBits) | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
    ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    if (!form_.Create(module, hwnd_, names.Get(), [this](Control field) { events_->OnTextChanged(field); },
                      [this](Control button) { events_->OnClicked(button); })) {
        // Half made: taken down again without a word to the handlers.
        events_ = nullptr;
        Destroy();
        return CreateResult::Failed;
    }
    ApplyLook(ReadSystemLook());

    return events_->OnCreated() ? CreateResult::Running : CreateResult::Ended;
}

void MainWindow::ApplyLook(const Look& look) {
    palette_ = PaletteFor(look);
    backgroundBrush_.reset(::CreateSolidBrush(palette_.background));
    editBrush_.reset(::CreateSolidBrush(palette_.editBackground));
    form_.SetColours(palette_);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::SetRoundedCorners(int corner) { form_.SetRoundedCorners(corner); }

void MainWindow::Destroy() {
    if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    owner_.reset();
}

bool MainWindow::Visible() const { return ::IsWindowVisible(hwnd_) != FALSE; }

void MainWindow::SetVisible(bool visible) {
    if (!visible) {
        notice_.Hide();  // it points at a window that is no longer there
        ::ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    // Only the first showing takes the state recorded while hidden; later ones show the window
    // in the state it is in (a minimized window stays minimized).
    const bool minimized = !shownOnce_ && recordedState_ == WindowState::Minimized;
    shownOnce_ = true;
    ::ShowWindow(hwnd_, minimized ? SW_SHOWMINIMIZED : SW_SHOW);
}

void MainWindow::SetWindowState(WindowState state) {
    recordedState_ = state;
    if (!Visible()) return;
    switch (state) {
    case WindowState::RestoredAndCentred: {
        if (::IsIconic(hwnd_) || ::IsZoomed(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
        const int left = CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), Width());
        const int top = CentredOrigin(::GetSystemMetrics(SM_CYSCREEN), Height());
        if (left != Left() || top != Top())
            ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case WindowState::Minimized:
        ::ShowWindow(hwnd_, SW_MINIMIZE);
        break;
    }
}

int32_t MainWindow::Left() const { return RectOf(hwnd_).left; }
int32_t MainWindow::Top() const { return RectOf(hwnd_).top; }
int32_t MainWindow::Width() const {
    const RECT rc = RectOf(hwnd_);
    return rc.right - rc.left;
}
int32_t MainWindow::Height() const {
    const RECT rc = RectOf(hwnd_);
    return rc.bottom - rc.top;
}
void MainWindow::SetLeft(int32_t v) {
    ::SetWindowPos(hwnd_, nullptr, ClampPosition(v), Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void MainWindow::SetTop(int32_t v) {
    ::SetWindowPos(hwnd_, nullptr, Left(), ClampPosition(v), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<uint8_t> MainWindow::Icon() const {
    return IconFileOf(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), IDI_KELVARO);
}

std::string MainWindow::Text(Control field) const {
    const EditField* e = form_.Edit(field);
    return e ? e->Text() : std::string();
}

void MainWindow::SetText(Control field, std::string_view gbk) {
    if (EditField* e = form_.Edit(field)) e->SetText(gbk);
}

void MainWindow::ShowText(Control field, std::string_view gbk) {
    if (EditField* e = form_.Edit(field)) e->ShowText(gbk);
}

bool MainWindow::HasFocus(Control field) const {
    const EditField* e = form_.Edit(field);
    return e && e->Handle() && ::GetFocus() == e->Handle();
}

void MainWindow::StartSecondTimer() { ticker_.Start(hwnd_); }

void MainWindow::FadeIn(int32_t step) { fade_.Start(hwnd_, step); }

bool MainWindow::ShowNotice(const std::wstring& title, const std::wstring& text) {
    return notice_.Show(hwnd_, title, text);
}

// ---- The window procedure ----

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!events_) return ::DefWindowProcW(hwnd_, msg, wp, lp);  // a window whose creation failed
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) return OnTaskbarCreated();
    switch (msg) {
    case WM_TIMER: return OnTimer(wp);
    case WM_TIMECHANGE: return OnTimeChange();
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_ENDSESSION: return OnEndSession(wp, lp);
    case WM_POWERBROADCAST: return OnPowerBroadcast(wp);
    case WM_COMMAND: return OnCommand(wp, lp);
    case WM_CTLCOLOREDIT: return OnEditColour(reinterpret_cast<HDC>(wp));
    case WM_ERASEBKGND: return OnEraseBackground(reinterpret_cast<HDC>(wp));
    case WM_DRAWITEM: if (OnDrawItem(lp)) return TRUE; break;
    case WM_SYSCOLORCHANGE: OnSystemColoursChanged(); break;
    case WM_SETTINGCHANGE: OnSettingChange(); break;
    case WM_LBUTTONDOWN: return OnLeftButtonDown();
    case WM_SHOWWINDOW: OnShowWindow(wp); break;
    case WM_ACTIVATE: OnActivate(wp); break;
    case WM_SETFOCUS: return OnSetFocus();
    case kTrayCallbackMessage: return OnTrayCallback(lp);
    case kDpiChangedMessage: return OnDpiChanged(wp);
    case WM_CLOSE: return OnClose();
    case WM_DESTROY: OnDestroy(); return 0;
    default: break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT MainWindow::OnTaskbarCreated() noexcept {
    events_->OnTaskbarCreated();
    return 0;
}

LRESULT MainWindow::OnTimer(WPARAM timer) noexcept {
    // Handled here, whatever lParam says: a timer of this window calls no procedure.
    if (timer == kSecondTimerId) ticker_.OnTimer();
    if (timer == kFadeTimerId) fade_.OnTimer();
    return 0;
}

LRESULT MainWindow::OnTimeChange() noexcept {
    // The clock was set: the next tick is aligned to its seconds again. Armed for the next
    // second, the timer would pass over the current one when the change came before its tick
    // (Windows sends this after every time synchronisation).
    ticker_.OnClockMoved();
    return 0;
}

// Answered at once, with nothing done: what is to be saved is saved at WM_ENDSESSION.
LRESULT MainWindow::OnQueryEndSession() noexcept { return TRUE; }

LRESULT MainWindow::OnEndSession(WPARAM ending, LPARAM how) noexcept {
    // wParam FALSE: the session goes on (the end was refused), and so does the program.
    if (ending) events_->OnSessionEnding((how & ENDSESSION_CLOSEAPP) != 0);
    return 0;
}

LRESULT MainWindow::OnPowerBroadcast(WPARAM event) noexcept {
    // Back from sleep or hibernation: the handlers hear of it first; the timer's delay was
    // counted on the clock before it, and the schedule looks at once at what it missed.
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) {
        events_->OnResumed();
        ticker_.OnClockMoved();
    }
    if (event == PBT_APMSUSPEND) events_->OnSuspending();
    return TRUE;
}

LRESULT MainWindow::OnCommand(WPARAM wp, LPARAM lp) noexcept {
    const HWND from = reinterpret_cast<HWND>(lp);
    if (HIWORD(wp) == BN_CLICKED && from) {
        // A picture button pressed, or Enter on a focused one (the dialog manager's BN_CLICKED
        // from it).
        if (PictureButton* button = form_.ButtonOf(from)) button->Click();
        return 0;
    }
    if (HIWORD(wp) != EN_CHANGE) return 0;
    if (EditField* edit = form_.EditOf(from)) edit->OnEditChanged();
    return 0;
}

LRESULT MainWindow::OnEditColour(HDC dc) noexcept {
    ::SetTextColor(dc, palette_.editText);
    ::SetBkColor(dc, palette_.editBackground);
    return reinterpret_cast<LRESULT>(editBrush_ ? editBrush_.get() : ::GetStockObject(WHITE_BRUSH));
}

LRESULT MainWindow::OnEraseBackground(HDC dc) noexcept {
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    ::FillRect(dc, &rc, backgroundBrush_ ? static_cast<HBRUSH>(backgroundBrush_.get())
                                         : ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

// A picture button asks to be drawn. The structure is the system's (sent from another process,
// the system hands the window a copy of its own); it is drawn only when it names one of the
// window's buttons and a DC of that button (the one the button paints with), so a message made
// up elsewhere draws nothing, whatever thread it comes from.
bool MainWindow::OnDrawItem(LPARAM lp) noexcept {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (!item || item->CtlType != ODT_BUTTON || !item->hDC) return false;
    PictureButton* button = form_.ButtonOf(item->hwndItem);
    if (!button || ::WindowFromDC(item->hDC) != item->hwndItem) return false;
    button->Draw(*item);
    return true;
}

void MainWindow::OnSystemColoursChanged() noexcept {
    // Only top-level windows hear of it: the edit boxes (common controls) are told too.
    form_.TellEditsColoursChanged();
    OnSettingChange();
}

// High Contrast switched, or the system's colours changed: drawn anew in the new ones.
void MainWindow::OnSettingChange() noexcept { ApplyLook(ReadSystemLook()); }

LRESULT MainWindow::OnLeftButtonDown() noexcept {
    notice_.Hide();  // it would stay behind where the window was
    // A press on the window's own surface drags it as if by a caption.
    DWORD pos = ::GetMessagePos();
    ::PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(pos));
    return 0;
}

void MainWindow::OnShowWindow(WPARAM shown) noexcept {
    if (shown) events_->OnShown();
}

void MainWindow::OnActivate(WPARAM how) noexcept {
    if (LOWORD(how) != WA_INACTIVE) events_->OnActivated();
}

LRESULT MainWindow::OnSetFocus() noexcept {
    events_->OnGotFocus();
    return 0;
}

LRESULT MainWindow::OnTrayCallback(LPARAM event) noexcept {
    if (const auto kind = TrayEventKind(static_cast<uint32_t>(event))) events_->OnTrayEvent(*kind);
    return 0;
}

// The window moved to a display of another scale. Any process may send the message: a DPI no
// display has is ignored, and the rectangle its lParam points to is never read (the window
// takes the form's size for the new DPI, which is what the system suggests for it).
LRESULT MainWindow::OnDpiChanged(WPARAM dpis) noexcept {
    const int dpi = HIWORD(dpis);
    if (dpi < kLowestDpi || dpi > kHighestDpi || dpi == form_.Dpi()) return 0;
    form_.LayOut(dpi);
    return 0;
}

LRESULT MainWindow::OnClose() noexcept {
    // Alt+F4 and the like ask like the close button.
    events_->OnClicked(Control::关闭);
    return 0;
}

void MainWindow::OnDestroy() noexcept {
    notice_.Release();  // destroyed before its owner
    ticker_.Stop();
    fade_.Stop();
    events_->OnDestroying();
}

}  // namespace kelvaro::ui
