// The name a screen reader gives an edit box: its label's caption, set as Windows documents it
// for a standard control, by Dynamic Annotation on the system's own object of the box
// (IAccPropServices::SetHwndPropStr, PROPID_ACC_NAME of its client object) after the box is
// made, and cleared (ClearHwndProps) before it is destroyed. The system's object then stays
// the box's object in every other respect: its value, its text for UI Automation, its other
// interfaces. Where there is no annotation service or it refuses the name (Wine's answers "not
// implemented"), the box answers WM_GETOBJECT itself with the system's object under that name
// (accessible_object.h).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <optional>
#include <string>

#include "win/scoped.h"

namespace kelvaro::ui {

// The system's annotation service (CLSID_AccPropServices, in oleacc.dll); empty when the
// system has none or COM is not entered on this thread.
win::ComPtr<IAccPropServices> OpenAnnotationService() noexcept;

class AccessibleName {
public:
    AccessibleName() = default;
    AccessibleName(const AccessibleName&) = delete;
    AccessibleName& operator=(const AccessibleName&) = delete;
    ~AccessibleName() { Clear(); }

    // Names `window`'s client object `name` through `service` (none: the fallback answers).
    void Set(HWND window, std::wstring name, IAccPropServices* service);
    // Takes back the name the service holds, if it took one; called before the window is
    // destroyed.
    void Clear() noexcept;
    // The window's answer to WM_GETOBJECT: nothing while the service holds the name (the
    // window's default procedure gives the system's object), else the fallback's object.
    std::optional<LRESULT> AnswerGetObject(WPARAM wp, LPARAM lp) const noexcept;

private:
    HWND window_ = nullptr;
    std::wstring name_;
    win::ComPtr<IAccPropServices> annotated_;  // the service that took the name; empty: it took none
};

}  // namespace kelvaro::ui
