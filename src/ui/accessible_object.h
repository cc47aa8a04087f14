// The fallback name of an edit box for screen readers, where the system cannot annotate it
// (accessible_name.h): the system's own object of the window with only its name replaced.
// Every other answer is the system object's, and so is every other interface a client asks
// the object for (IOleWindow, so WindowFromAccessibleObject gives the window itself;
// IEnumVARIANT; IServiceProvider, through which UI Automation finds the system's Edit): the
// wrapper hands out the system's object for them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kelvaro::ui {

// The answer to WM_GETOBJECT with these parameters: for the client object (OBJID_CLIENT) an
// object named `name` over the system's own for `window`; nothing for any other object, or
// when no object could be made (the window then gives the message to its default procedure).
std::optional<LRESULT> AnswerGetObjectNamed(HWND window, WPARAM wp, LPARAM lp, const std::wstring& name) noexcept;

}  // namespace kelvaro::ui
