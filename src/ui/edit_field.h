// A single-line edit box of the form. Its text-changed handler runs exactly once,
// synchronously, for every change of its text: each change the user makes, and each SetText
// (also with the text it already has). The form's initial text runs no handler, nor does a
// text the program only shows (ShowText).
// The typing limit counts GBK bytes: a double-byte character counts two. Screen readers call it
// by its label's caption (accessible_name.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "ui/accessible_name.h"
#include "ui/form.h"

namespace kelvaro::ui {

class EditField {
public:
    EditField() = default;
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;
    ~EditField();

    // `names`: the annotation service that names the box (none: the box names itself).
    bool Create(HINSTANCE module, HWND parent, const ControlSpec& spec, HFONT font, IAccPropServices* names);
    void SetChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }
    HWND Handle() const { return hwnd_; }

    std::string Text() const;              // GBK; empty for an empty box
    void SetText(std::string_view gbk);    // replaces the text, then runs the handler once
    void ShowText(std::string_view gbk);   // replaces the text and runs no handler
                                           // (with the focus, the caret goes to its end)

    // The box's EN_CHANGE, forwarded by the parent window.
    void OnEditChanged();

private:
    template <typename T>
    friend LRESULT CALLBACK SubclassThunk(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    bool AcceptsTyped(std::wstring_view inserted) const;
    void PasteWithinLimit() noexcept;
    std::wstring WideText() const;

    HWND hwnd_ = nullptr;
    int byteLimit_ = 0;
    int setting_ = 0;          // > 0 while SetText replaces the text: its EN_CHANGE is not a user change
    std::string last_;         // the text as of the last change handled
    std::function<void()> changed_;
    AccessibleName name_;      // the box's name for screen readers: its label's caption
};

}  // namespace kelvaro::ui
