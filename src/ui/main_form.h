// The main window's form made real: its fourteen controls as form.cpp describes them (the
// timer aside, which is no window), the fields' font, the window's size, icons and rounded
// outline, all laid out for the window's DPI, and laid out anew when the window moves to a
// display of another scale.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "ui/accessible_name.h"
#include "ui/edit_field.h"
#include "ui/form.h"
#include "ui/label_control.h"
#include "ui/look_rules.h"
#include "ui/picture_button.h"
#include "win/scoped.h"

namespace kelvaro::ui {

class MainForm {
public:
    using ControlEvent = std::function<void(Control)>;

    // Makes the controls on `window` in the form's order, which is also their stacking order
    // (the first on top), sizes the window and gives it its icons, all for the window's DPI.
    // `changed` runs for each text change of an edit box, `clicked` for each click of a picture
    // button. `names` names the edit boxes for screen readers (none: the boxes name themselves).
    // False when a control could not be made.
    bool Create(HINSTANCE module, HWND window, IAccPropServices* names, ControlEvent changed,
                ControlEvent clicked);

    int Dpi() const { return dpi_; }
    // Lays the window out for `dpi`: the form's size for it, keeping the window's centre, the
    // controls' places, a font, pictures and icons for it, and the rounded outline.
    void LayOut(int dpi);
    // Gives the window a rounded-rectangle region with corners of `corner` pixels at 96 DPI,
    // scaled for the DPI, now and at every later layout.
    void SetRoundedCorners(int corner);
    // The labels' and the picture buttons' colours from now on.
    void SetColours(const Palette& palette);

    // The control of the form, or of the window `control`; null for none.
    EditField* Edit(Control field) const;
    EditField* EditOf(HWND control) const;
    PictureButton* ButtonOf(HWND control) const;
    // Tells the edit boxes (common controls, which hear nothing of it as children) that the
    // system's colours changed.
    void TellEditsColoursChanged() const;

private:
    bool CreateControls(IAccPropServices* names, const ControlEvent& changed, const ControlEvent& clicked);
    HWND CreateControl(const ControlSpec& spec, IAccPropServices* names, const ControlEvent& changed,
                       const ControlEvent& clicked);
    void PlaceControls();
    void FitEditHeights();
    void LoadIcons();
    void ApplyRegion();

    HWND window_ = nullptr;
    HINSTANCE module_ = nullptr;
    int dpi_ = 96;
    int corner_ = 0;  // of the rounded region, at 96 DPI; 0: no region given
    win::ScopedGdiObject font_;
    win::ScopedIcon bigIcon_;
    win::ScopedIcon smallIcon_;

    std::array<std::unique_ptr<EditField>, kControlCount> edits_{};
    std::array<std::unique_ptr<LabelControl>, kControlCount> labels_{};
    std::array<std::unique_ptr<PictureButton>, kControlCount> buttons_{};
};

}  // namespace kelvaro::ui
