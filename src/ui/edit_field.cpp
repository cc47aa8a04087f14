#include "ui/edit_field.h"

#include <commctrl.h>

#include <cwchar>

#include "text/codepage.h"
#include "ui/window_class.h"

namespace kelvaro::ui {
namespace {

constexpr UINT_PTR kSubclassId = 1;

size_t GbkBytes(std::wstring_view text) { return FromUtf16(text).size(); }

}  // namespace

EditField::~EditField() {
    if (hwnd_) ::RemoveWindowSubclass(hwnd_, &SubclassThunk<EditField>, kSubclassId);
}

bool EditField::Create(HINSTANCE module, HWND parent, const ControlSpec& spec, HFONT font,
                       IAccPropServices* names) {
    byteLimit_ = spec.byteLimit;
    last_ = spec.initialText ? spec.initialText : "";
    hwnd_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", ToUtf16(last_).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL,
                              spec.left, spec.top, spec.width, spec.height, parent, nullptr, module,
                              nullptr);
    if (!hwnd_) return false;
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(byteLimit_), 0);
    ::SetWindowSubclass(hwnd_, &SubclassThunk<EditField>, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    name_.Set(hwnd_, ToUtf16(spec.name ? spec.name : ""), names);
    return true;
}

std::wstring EditField::WideText() const {
    const int n = ::GetWindowTextLengthW(hwnd_);
    if (n <= 0) return {};
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd_, text.data(), n + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::string EditField::Text() const { return FromUtf16(WideText()); }

void EditField::SetText(std::string_view gbk) {
    ShowText(gbk);
    if (changed_) changed_();
}

void EditField::ShowText(std::string_view gbk) {
    ++setting_;
    ::SetWindowTextW(hwnd_, ToUtf16(gbk).c_str());
    --setting_;
    last_ = Text();
    // The new text puts the caret before its first character; in a box the user is typing
    // in, what they type next goes after it.
    if (::GetFocus() == hwnd_) {
        const int end = ::GetWindowTextLengthW(hwnd_);
        ::SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    }
}

void EditField::OnEditChanged() {
    if (setting_ > 0) return;
    std::string now = Text();
    // The system may notify for a keystroke that changed nothing (a refused character).
    if (now == last_) return;
    last_ = std::move(now);
    if (changed_) changed_();
}

// Would the text, with the selection replaced by `inserted`, still fit the byte limit?
bool EditField::AcceptsTyped(std::wstring_view inserted) const {
    DWORD start = 0, end = 0;
    ::SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::wstring text = WideText();
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(text.size()));
    text.replace(start, end - start, inserted);
    return GbkBytes(text) <= static_cast<size_t>(byteLimit_);
}

// Pastes as much of the clipboard's first line as fits the byte limit.
void EditField::PasteWithinLimit() noexcept {
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(hwnd_)) return;
    std::wstring clip;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Another program's block need not end in a NUL: read no further than its size.
            clip.assign(p, ::wcsnlen(p, ::GlobalSize(data) / sizeof(wchar_t)));
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    clip = clip.substr(0, clip.find_first_of(L"\r\n"));
    while (!clip.empty() && !AcceptsTyped(clip)) clip.pop_back();
    if (!clip.empty()) ::SendMessageW(hwnd_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(clip.c_str()));
}

LRESULT EditField::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_GETOBJECT:
        if (const auto answer = name_.AnswerGetObject(wp, lp)) return *answer;
        break;
    case WM_DESTROY:
        name_.Clear();  // the window is still there for the service to let go of
        break;
    case WM_CHAR:
    case WM_IME_CHAR: {
        const wchar_t ch = static_cast<wchar_t>(wp);
        if (ch >= 0x20 && ch != 0x7F && !AcceptsTyped(std::wstring_view(&ch, 1))) return 0;
        break;
    }
    case WM_PASTE:
        PasteWithinLimit();
        return 0;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd_, msg, wp, lp);
}

}  // namespace kelvaro::ui
