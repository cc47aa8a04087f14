// What a screen reader is told about a control of the form: the system's own description of
// the window (its value, state, place and so on), with the name the control's caption gives it
// and, for the picture buttons, the push-button role and "press" as the default action. A
// control answers WM_GETOBJECT for its client object with one (AnswerGetObject).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kelvaro::ui {

struct AccessibleFacts {
    std::wstring name;
    // 0: the role the system gives the window (an edit box's "editable text"); otherwise an
    // MSAA role such as ROLE_SYSTEM_PUSHBUTTON.
    long role = 0;
    // A push button's default action: its name, and the message posted to the window to do it
    // (BM_CLICK); empty: the system's.
    std::wstring defaultAction;
};

// The answer to WM_GETOBJECT with these parameters: for the client object (OBJID_CLIENT) an
// object of these facts over the system's own for `window`; nothing for any other object, or
// when no object could be made (the window then gives the message to its default procedure).
std::optional<LRESULT> AnswerGetObject(HWND window, WPARAM wp, LPARAM lp, const AccessibleFacts& facts) noexcept;

}  // namespace kelvaro::ui
