#include "ui/main_form.h"

#include "ui/dpi.h"
#include "ui/dpi_rules.h"
#include "ui/resource_ids.h"

namespace kelvaro::ui {
namespace {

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

void PlaceControl(HWND control, const ControlSpec& at) {
    ::SetWindowPos(control, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool MainForm::Create(HINSTANCE module, HWND window, IAccPropServices* names, ControlEvent changed,
                      ControlEvent clicked) {
    window_ = window;
    module_ = module;
    dpi_ = WindowDpi(window_);  // the window exists, so its DPI is known
    ::SetWindowPos(window_, nullptr, 0, 0, ScaleForDpi(kMainWindowSpec.width, dpi_),
                   ScaleForDpi(kMainWindowSpec.height, dpi_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LoadIcons();
    font_.reset(CreateFieldFont(dpi_));
    if (!CreateControls(names, changed, clicked)) return false;
    FitEditHeights();
    return true;
}

bool MainForm::CreateControls(IAccPropServices* names, const ControlEvent& changed, const ControlEvent& clicked) {
    HWND previous = HWND_TOP;
    for (const ControlSpec& spec : Form()) {
        if (spec.kind == ControlKind::Timer) continue;  // a timer is no window
        const HWND made = CreateControl(spec, names, changed, clicked);
        if (!made) return false;
        // Creation order is stacking order, the first control on top.
        ::SetWindowPos(made, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = made;
    }
    return true;
}

HWND MainForm::CreateControl(const ControlSpec& spec, IAccPropServices* names, const ControlEvent& changed,
                             const ControlEvent& clicked) {
    const size_t i = static_cast<size_t>(spec.id);
    const HFONT font = static_cast<HFONT>(font_.get());
    switch (spec.kind) {
    case ControlKind::Label:
        labels_[i] = std::make_unique<LabelControl>();
        return labels_[i]->Create(module_, window_, ScaledSpec(spec, dpi_), font) ? labels_[i]->Handle() : nullptr;
    case ControlKind::Edit: {
        edits_[i] = std::make_unique<EditField>();
        const bool made = edits_[i]->Create(module_, window_, ScaledSpec(spec, dpi_), font, names);
        edits_[i]->SetChangedHandler([changed, id = spec.id] { changed(id); });
        return made ? edits_[i]->Handle() : nullptr;
    }
    case ControlKind::PictureButton: {
        buttons_[i] = std::make_unique<PictureButton>();
        const bool made = buttons_[i]->Create(module_, window_, spec, ::GetSysColor(COLOR_BTNFACE), dpi_);
        buttons_[i]->SetClickedHandler([clicked, id = spec.id] { clicked(id); });
        return made ? buttons_[i]->Handle() : nullptr;
    }
    case ControlKind::Timer:
        break;
    }
    return nullptr;
}

// The window moved to a display of another scale: it takes the form's size for the new DPI,
// which is what the system suggests for it, keeping its centre, and lays its controls out anew
// with a font, pictures and icons for it.
void MainForm::LayOut(int dpi) {
    RECT was{};
    ::GetWindowRect(window_, &was);
    dpi_ = dpi;
    const int width = ScaleForDpi(kMainWindowSpec.width, dpi_);
    const int height = ScaleForDpi(kMainWindowSpec.height, dpi_);
    ::SetWindowPos(window_, nullptr, (was.left + was.right - width) / 2, (was.top + was.bottom - height) / 2, width,
                   height, SWP_NOZORDER | SWP_NOACTIVATE);
    win::ScopedGdiObject font(CreateFieldFont(dpi_));
    const HFONT f = static_cast<HFONT>(font.get());
    for (const ControlSpec& spec : Form()) {
        const size_t i = static_cast<size_t>(spec.id);
        if (labels_[i]) {
            PlaceControl(labels_[i]->Handle(), ScaledSpec(spec, dpi_));
            labels_[i]->SetFont(f);
        } else if (edits_[i]) {
            PlaceControl(edits_[i]->Handle(), ScaledSpec(spec, dpi_));
            ::SendMessageW(edits_[i]->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
        } else if (buttons_[i]) {
            buttons_[i]->SetDpi(dpi_);
        }
    }
    font_ = std::move(font);  // every control draws with the new font now: the old one is deleted
    FitEditHeights();
    LoadIcons();
    ApplyRegion();
    ::InvalidateRect(window_, nullptr, TRUE);
}

// An edit box lower than one ideograph plus the 3-D edges is made that tall.
void MainForm::FitEditHeights() {
    win::ScopedWindowDC dc(window_);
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
            ::SetWindowPos(edit->Handle(), nullptr, 0, 0, width, needed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The window's big and small icons, both of the 32-pixel size scaled for the DPI (the icon
// file's 32, 40, 48 or 64 pixel image, or the nearest larger made smaller).
void MainForm::LoadIcons() {
    const int size = ScaleForDpi(kIconPixels, dpi_);
    win::ScopedIcon big(
        static_cast<HICON>(::LoadImageW(module_, MAKEINTRESOURCEW(IDI_KELVARO), IMAGE_ICON, size, size, 0)));
    win::ScopedIcon small(
        static_cast<HICON>(::LoadImageW(module_, MAKEINTRESOURCEW(IDI_KELVARO), IMAGE_ICON, size, size, 0)));
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    bigIcon_ = std::move(big);  // the icons the window had before are destroyed here
    smallIcon_ = std::move(small);
}

void MainForm::SetRoundedCorners(int corner) {
    corner_ = corner;
    ApplyRegion();
}

void MainForm::ApplyRegion() {
    if (corner_ <= 0) return;
    RECT rc{};
    ::GetWindowRect(window_, &rc);
    const int corner = ScaleForDpi(corner_, dpi_);
    win::ScopedGdiObject region(
        ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner, corner));
    if (!region) return;
    // Once given to the window the region is the window's own (and the one before is deleted).
    if (::SetWindowRgn(window_, static_cast<HRGN>(region.get()), TRUE)) region.release();
}

void MainForm::SetColours(const Palette& palette) {
    for (const auto& label : labels_)
        if (label) label->SetColours(palette.labelText, palette.background);
    for (const auto& button : buttons_)
        if (button) button->SetColours(palette.background, palette.pictureInk);
}

EditField* MainForm::Edit(Control field) const { return edits_[static_cast<size_t>(field)].get(); }

EditField* MainForm::EditOf(HWND control) const {
    for (const auto& edit : edits_)
        if (control && edit && edit->Handle() == control) return edit.get();
    return nullptr;
}

PictureButton* MainForm::ButtonOf(HWND control) const {
    for (const auto& button : buttons_)
        if (control && button && button->Handle() == control) return button.get();
    return nullptr;
}

void MainForm::TellEditsColoursChanged() const {
    for (const auto& edit : edits_)
        if (edit) ::SendMessageW(edit->Handle(), WM_SYSCOLORCHANGE, 0, 0);
}

}  // namespace kelvaro::ui
