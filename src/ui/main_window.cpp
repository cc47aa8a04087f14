#include "ui/main_window.h"

#include "ui/dpi.h"
#include "ui/centring_rules.h"
#include "ui/dpi_rules.h"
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

// Sent when the window has moved to a display of another scale (Windows 8.1 and later).
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED
// The DPIs of displays: 50 % to 1000 %.
constexpr int kLowestDpi = 48;
constexpr int kHighestDpi = 960;
// The window's icons at 96 DPI: the icon file's 32-pixel image.
constexpr int kIconPixels = 32;

HFONT CreateFieldFont(int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = ScaleForDpi(kFontHeight, dpi);
    lf.lfWeight = kFontWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    return ::CreateFontIndirectW(&lf);
}

}  // namespace

MainWindow::~MainWindow() { Destroy(); }

CreateResult MainWindow::Create(HINSTANCE module, MainWindowEvents& events, win::ComPtr<IAccPropServices> names) {
    events_ = &events;
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    owner_.reset(CreateOwner(module));

    const HICON classIcon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_KELVARO),
                                                            IMAGE_ICON, 32, 32, LR_SHARED));
    RegisterWindowClass<MainWindow>(module, kMainClass, ::GetSysColorBrush(COLOR_BTNFACE),
                                    ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */), classIcon);
    const WindowSpec& w = kMainWindowSpec;
    ::CreateWindowExW(0, kMainClass, L"", WS_MINIMIZEBOX | WS_CLIPCHILDREN, w.left, w.top, w.width,
                      w.height, owner_.get(), nullptr, module, this);
    if (!hwnd_) return CreateResult::Failed;
    // Run as administrator, the window would otherwise never hear of a new notification area.
    LetMessageThroughFilter(hwnd_, taskbarCreated_);

    // The window exists, so its DPI is known: the form is laid out for it.
    dpi_ = WindowDpi(hwnd_);

    // A top-level window is given a caption at creation; take every frame bit away again.
    const LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
    ::SetWindowLongW(hwnd_, GWL_STYLE, (style & ~kFrameBits) | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
    ::SetWindowPos(hwnd_, HWND_TOPMOST, w.left, w.top, ScaleForDpi(w.width, dpi_), ScaleForDpi(w.height, dpi_),
                   SWP_NOACTIVATE | SWP_FRAMECHANGED);

    LoadIcons(module);
    font_.reset(CreateFieldFont(dpi_));
    if (!CreateControls(module, names.Get())) {
        // Half made: taken down again without a word to the handlers.
        events_ = nullptr;
        Destroy();
        return CreateResult::Failed;
    }
    FitEditHeights();
    ApplyLook(ReadSystemLook());

    return events_->OnCreated() ? CreateResult::Running : CreateResult::Ended;
}

bool MainWindow::CreateControls(HINSTANCE module, IAccPropServices* names) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const HFONT font = static_cast<HFONT>(font_.get());
    HWND previous = HWND_TOP;
    for (const ControlSpec& spec : Form()) {
        const size_t i = static_cast<size_t>(spec.id);
        HWND made = nullptr;
        switch (spec.kind) {
        case ControlKind::Label:
            labels_[i] = std::make_unique<LabelControl>();
            if (labels_[i]->Create(module, hwnd_, ScaledSpec(spec, dpi_), font)) made = labels_[i]->Handle();
            break;
        case ControlKind::Edit:
            edits_[i] = std::make_unique<EditField>();
            if (edits_[i]->Create(module, hwnd_, ScaledSpec(spec, dpi_), font, names)) made = edits_[i]->Handle();
            edits_[i]->SetChangedHandler([this, id = spec.id] { events_->OnTextChanged(id); });
            break;
        case ControlKind::PictureButton:
            buttons_[i] = std::make_unique<PictureButton>();
            if (buttons_[i]->Create(module, hwnd_, spec, face, dpi_)) made = buttons_[i]->Handle();
            buttons_[i]->SetClickedHandler([this, id = spec.id] { events_->OnClicked(id); });
            break;
        case ControlKind::Timer:
            continue;  // a timer is no window; it is armed by SetTimerPeriod
        }
        if (!made) return false;
        // Creation order is stacking order, the first control on top.
        ::SetWindowPos(made, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = made;
    }
    return true;
}

// An edit box lower than one ideograph plus the 3-D edges is made that tall.
void MainWindow::FitEditHeights() {
    win::ScopedWindowDC dc(hwnd_);
    SIZE ideograph{};
    {
        win::ScopedSelect select(dc.get(), font_.get());
        ::GetTextExtentPoint32W(dc.get(), L"\u5434", 1, &ideograph);  // 吴
    }
    const int needed = ideograph.cy + 2 * SystemMetricForDpi(SM_CYEDGE, dpi_);
    for (const auto& edit : edits_) {
        if (!edit) continue;
        RECT rc;
        ::GetWindowRect(edit->Handle(), &rc);
        const int width = rc.right - rc.left;
        if (rc.bottom - rc.top < needed)
            ::SetWindowPos(edit->Handle(), nullptr, 0, 0, width, needed,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The window's big and small icons, both of the 32-pixel size scaled for the DPI (the icon
// file's 32, 40, 48 or 64 pixel image, or the nearest larger made smaller).
void MainWindow::LoadIcons(HINSTANCE module) {
    const int size = ScaleForDpi(kIconPixels, dpi_);
    win::ScopedIcon big(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_KELVARO), IMAGE_ICON, size,
                                                         size, 0)));
    win::ScopedIcon small(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_KELVARO), IMAGE_ICON,
                                                           size, size, 0)));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    bigIcon_ = std::move(big);  // the icons the window had before are destroyed here
    smallIcon_ = std::move(small);
}

void MainWindow::ApplyLook(const Look& look) {
    look_ = look;
    palette_ = PaletteFor(look);
    backgroundBrush_.reset(::CreateSolidBrush(palette_.background));
    editBrush_.reset(::CreateSolidBrush(palette_.editBackground));
    for (const auto& label : labels_)
        if (label) label->SetColours(palette_.labelText, palette_.background);
    for (const auto& button : buttons_)
        if (button) button->SetColours(palette_.background, palette_.pictureInk);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::SetRoundedCorners(int corner) {
    corner_ = corner;
    ApplyRegion();
}

void MainWindow::ApplyRegion() {
    if (corner_ <= 0) return;
    RECT rc{};
    ::GetWindowRect(hwnd_, &rc);
    const int corner = ScaleForDpi(corner_, dpi_);
    win::ScopedGdiObject region(
        ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner, corner));
    if (!region) return;
    // Once given to the window the region is the window's own (and the one before is deleted).
    if (::SetWindowRgn(hwnd_, static_cast<HRGN>(region.get()), TRUE)) region.release();
}

// The window moved to a display of another scale: it takes the rectangle the system suggests
// and lays its controls out anew, with a font, pictures and icons for the new DPI.
void MainWindow::OnDpiChanged(int dpi) noexcept {
    // Any process may send the message: a DPI no display has is ignored, and the rectangle its
    // lParam points to is never read. The window keeps its centre and takes the form's size
    // for the new DPI, which is what the system suggests for it.
    if (dpi < kLowestDpi || dpi > kHighestDpi || dpi == dpi_) return;
    RECT was{};
    ::GetWindowRect(hwnd_, &was);
    dpi_ = dpi;
    const int width = ScaleForDpi(kMainWindowSpec.width, dpi_);
    const int height = ScaleForDpi(kMainWindowSpec.height, dpi_);
    ::SetWindowPos(hwnd_, nullptr, (was.left + was.right - width) / 2, (was.top + was.bottom - height) / 2, width,
                   height, SWP_NOZORDER | SWP_NOACTIVATE);
    win::ScopedGdiObject font(CreateFieldFont(dpi_));
    const HFONT f = static_cast<HFONT>(font.get());
    for (const ControlSpec& spec : Form()) {
        const size_t i = static_cast<size_t>(spec.id);
        const ControlSpec at = ScaledSpec(spec, dpi_);
        if (labels_[i]) {
            ::SetWindowPos(labels_[i]->Handle(), nullptr, at.left, at.top, at.width, at.height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            labels_[i]->SetFont(f);
        } else if (edits_[i]) {
            ::SetWindowPos(edits_[i]->Handle(), nullptr, at.left, at.top, at.width, at.height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::SendMessageW(edits_[i]->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
        } else if (buttons_[i]) {
            buttons_[i]->SetDpi(dpi_);
        }
    }
    font_ = std::move(font);  // every control draws with the new font now: the old one is deleted
    FitEditHeights();
    LoadIcons(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)));
    ApplyRegion();
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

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
    int command = SW_SHOW;
    if (!shownOnce_) {
        if (recordedState_ == WindowState::Minimized) command = SW_SHOWMINIMIZED;
        if (recordedState_ == WindowState::Maximized) command = SW_SHOWMAXIMIZED;
    }
    shownOnce_ = true;
    ::ShowWindow(hwnd_, command);
}

void MainWindow::SetWindowState(WindowState state) {
    recordedState_ = state;
    if (!Visible()) return;
    switch (recordedState_) {
    case WindowState::Normal:
        ::ShowWindow(hwnd_, SW_SHOWNORMAL);
        break;
    case WindowState::Centred: {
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
    case WindowState::Maximized:
        ::ShowWindow(hwnd_, SW_MAXIMIZE);
        break;
    }
}

int32_t MainWindow::Left() const {
    RECT rc{};
    ::GetWindowRect(hwnd_, &rc);
    return rc.left;
}
int32_t MainWindow::Top() const {
    RECT rc{};
    ::GetWindowRect(hwnd_, &rc);
    return rc.top;
}
int32_t MainWindow::Width() const {
    RECT rc{};
    ::GetWindowRect(hwnd_, &rc);
    return rc.right - rc.left;
}
int32_t MainWindow::Height() const {
    RECT rc{};
    ::GetWindowRect(hwnd_, &rc);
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

EditField* MainWindow::EditOf(Control field) const { return edits_[static_cast<size_t>(field)].get(); }

std::string MainWindow::Text(Control field) const {
    const EditField* e = EditOf(field);
    return e ? e->Text() : std::string();
}

void MainWindow::SetText(Control field, std::string_view gbk) {
    if (EditField* e = EditOf(field)) e->SetText(gbk);
}

void MainWindow::ShowText(Control field, std::string_view gbk) {
    if (EditField* e = EditOf(field)) e->ShowText(gbk);
}

bool MainWindow::HasFocus(Control field) const {
    const EditField* e = EditOf(field);
    return e && e->Handle() && ::GetFocus() == e->Handle();
}

void MainWindow::SetTimerPeriod(int32_t ms) { ticker_.SetPeriod(hwnd_, ms); }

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

void MainWindow::FadeIn(int32_t step) { fade_.Start(hwnd_, step); }

void MainWindow::OnCommand(WPARAM wp, LPARAM lp) noexcept {
    const HWND from = reinterpret_cast<HWND>(lp);
    if (HIWORD(wp) == BN_CLICKED && from) {
        // A picture button pressed, or Enter on a focused one (the dialog manager's BN_CLICKED
        // from it).
        for (const auto& button : buttons_)
            if (button && button->Handle() == from) button->Click();
        return;
    }
    if (HIWORD(wp) != EN_CHANGE) return;
    for (const auto& edit : edits_)
        if (edit && edit->Handle() == from) edit->OnEditChanged();
}

LRESULT MainWindow::OnEditColour(HDC dc) noexcept {
    ::SetTextColor(dc, palette_.editText);
    ::SetBkColor(dc, palette_.editBackground);
    return reinterpret_cast<LRESULT>(editBrush_ ? editBrush_.get() : ::GetStockObject(WHITE_BRUSH));
}

// A picture button asks to be drawn. The structure is the system's (sent from another process,
// the system hands the window a copy of its own); it is drawn only when it names one of the
// window's buttons and a DC of that button (the one the button paints with), so a message made
// up elsewhere draws nothing, whatever thread it comes from.
bool MainWindow::OnDrawItem(LPARAM lp) noexcept {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (!item || item->CtlType != ODT_BUTTON || !item->hDC) return false;
    for (const auto& button : buttons_) {
        if (!button || button->Handle() != item->hwndItem) continue;
        if (::WindowFromDC(item->hDC) != item->hwndItem) return false;
        button->Draw(*item);
        return true;
    }
    return false;
}

LRESULT MainWindow::OnEraseBackground(HDC dc) noexcept {
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    ::FillRect(dc, &rc, backgroundBrush_ ? static_cast<HBRUSH>(backgroundBrush_.get())
                                         : ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

bool MainWindow::ShowNotice(const std::wstring& title, const std::wstring& text) {
    return notice_.Show(hwnd_, title, text);
}

void MainWindow::OnLeftButtonDown() noexcept {
    notice_.Hide();  // it would stay behind where the window was
    // A press on the window's own surface drags it as if by a caption.
    DWORD pos = ::GetMessagePos();
    ::PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(pos));
}

void MainWindow::OnDestroy() noexcept {
    notice_.Release();  // destroyed before its owner
    ticker_.Stop();
    fade_.Stop();
    events_->OnDestroying();
    ::PostQuitMessage(0);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!events_) return ::DefWindowProcW(hwnd_, msg, wp, lp);  // a window whose creation failed
    switch (msg) {
    case WM_TIMER:
        // Handled here, whatever lParam says: a timer of this window calls no procedure.
        if (wp == kSecondTimerId) ticker_.OnTimer();
        if (wp == kFadeTimerId) fade_.OnTimer();
        return 0;
    case WM_TIMECHANGE:
        // The clock was set: the next tick is aligned to its seconds again. Armed for the next
        // second, the timer would pass over the current one when the change came before its
        // tick (Windows sends this after every time synchronisation).
        ticker_.OnClockMoved();
        return 0;
    case WM_QUERYENDSESSION:
        // Answered at once, with nothing done: what is to be saved is saved at WM_ENDSESSION.
        return TRUE;
    case WM_ENDSESSION:
        // wParam FALSE: the session goes on (the end was refused), and so does the program.
        if (wp) events_->OnSessionEnding((lp & ENDSESSION_CLOSEAPP) != 0);
        return 0;
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(wp);
    case WM_COMMAND:
        OnCommand(wp, lp);
        return 0;
    case WM_CTLCOLOREDIT:
        return OnEditColour(reinterpret_cast<HDC>(wp));
    case WM_ERASEBKGND:
        return OnEraseBackground(reinterpret_cast<HDC>(wp));
    case WM_DRAWITEM:
        if (OnDrawItem(lp)) return TRUE;
        break;
    case WM_SYSCOLORCHANGE:
        // Only top-level windows hear of it: the edit boxes (common controls) are told too.
        for (const auto& edit : edits_)
            if (edit) ::SendMessageW(edit->Handle(), WM_SYSCOLORCHANGE, 0, 0);
        [[fallthrough]];
    case WM_SETTINGCHANGE:
        // High Contrast switched, or the system's colours changed: drawn anew in the new ones.
        ApplyLook(ReadSystemLook());
        break;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown();
        return 0;
    case WM_SHOWWINDOW:
        if (wp) events_->OnShown();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) events_->OnActivated();
        break;
    case WM_SETFOCUS:
        events_->OnGotFocus();
        return 0;
    case kTrayCallbackMessage:
        if (const auto kind = TrayEventKind(static_cast<uint32_t>(lp))) events_->OnTrayEvent(*kind);
        return 0;
    case kDpiChangedMessage:
        OnDpiChanged(HIWORD(wp));
        return 0;
    case WM_CLOSE:
        // Alt+F4 and the like ask like the close button.
        events_->OnClicked(Control::关闭);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
            events_->OnTaskbarCreated();
            return 0;
        }
        break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kelvaro::ui
