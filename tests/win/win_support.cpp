#include "win_support.h"

#include <algorithm>

#include "win/scoped.h"

namespace kelvaro::wintest {

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done && done()) return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return false;
        // Wakes for posted, sent and timer messages alike.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 5)),
                                    QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) { PumpUntil(nullptr, ms); }

Shown ShownState(HWND window) {
    if (::IsIconic(window)) return Shown::Minimized;
    if (::IsZoomed(window)) return Shown::Maximized;
    return Shown::Normal;
}

std::vector<std::string> RecordingEvents::TextsOf(ui::Control field) const {
    std::vector<std::string> out;
    for (const TextEvent& e : texts)
        if (e.field == field) out.push_back(e.text);
    return out;
}

void RecordingEvents::OnTextChanged(ui::Control field) {
    texts.push_back({field, window ? window->Text(field) : std::string(), ::GetCurrentThreadId()});
    if (onTextChanged) onTextChanged(field);
}

void RecordingEvents::OnTick() {
    ++ticks;
    if (onTick) onTick();
}

HINSTANCE Module() { return ::GetModuleHandleW(nullptr); }

HWND ChildAt(HWND parent, int left, int top) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rc;
        ::GetWindowRect(child, &rc);
        POINT at{rc.left, rc.top};
        ::ScreenToClient(parent, &at);
        if (at.x == left && at.y == top) return child;
    }
    return nullptr;
}

const ui::ControlSpec& FormSpec(ui::Control control) {
    return ui::Form()[static_cast<size_t>(control)];  // the rows are in the order of Control
}

HWND ControlWindow(const ui::MainWindow& window, ui::Control control) {
    const ui::ControlSpec& spec = FormSpec(control);
    return ChildAt(window.Handle(), spec.left, spec.top);
}

void Type(HWND edit, std::wstring_view chars, bool post) {
    for (const wchar_t ch : chars) {
        if (post) {
            ::PostMessageW(edit, WM_CHAR, ch, 1);
            PumpFor(20);
        } else {
            ::SendMessageW(edit, WM_CHAR, ch, 1);
        }
    }
}

TempFolder::TempFolder(std::wstring_view tag) {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base(temp, n);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    path_ = base + L"\\kelvaro-wintest-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::wstring(tag);
    RemoveTree(path_);
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

}  // namespace kelvaro::wintest
