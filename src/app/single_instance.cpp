#include "app/single_instance.h"

#include <tlhelp32.h>
#include <wincrypt.h>

#include <vector>

#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "text/texts.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

constexpr int32_t kNoTimeLimitMs = 31536000;

struct CryptContext {
    HCRYPTPROV handle = 0;
    ~CryptContext() { if (handle) ::CryptReleaseContext(handle, 0); }
};
struct CryptHash {
    HCRYPTHASH handle = 0;
    ~CryptHash() { if (handle) ::CryptDestroyHash(handle); }
};

// Dispatches what is queued for this thread, leaving a WM_QUIT in the queue.
void DispatchPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The event that marks the running instance; kept open for the life of the process.
win::ScopedHandle g_instanceEvent;

}  // namespace

void EnsureSingleInstance(AppContext& app, std::string& eventName, const SingleInstanceOptions& options) {
    if (eventName.empty()) eventName = HashTextMd5(texts::kDefaultEventNameSeed);

    // Create-or-open in one step: of any number of instances started at once exactly one
    // creates the event, every other one is told it exists.
    // Access denied means it exists too: an instance started as administrator made it with
    // an access list that keeps this one out.
    HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, eventName.c_str());
    const DWORD error = ::GetLastError();
    const bool anotherRuns = event ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    g_instanceEvent.reset(event);
    if (!anotherRuns) return;

    if (options.routine) CallRoutine(options.routine);

    if (options.showMessage.value_or(false)) {
        std::string defaultText;
        std::string& text = options.messageText ? *options.messageText : defaultText;
        if (!options.messageText) text = texts::kInstanceDefaultMessage;
        uint32_t style = options.messageStyle.value_or(0);
        if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
        // Wide, from GBK: the text reads right whatever the system's ANSI code page is.
        ::MessageBoxW(nullptr, ToUtf16(text).c_str(), ToUtf16(texts::kInstanceTitle).c_str(), style);
    }

    if (options.activate.value_or(false)) {
        HWND running = FindMainWindowOfExe(FromUtf16(app.executableName));
        if (running && running != reinterpret_cast<HWND>(-1)) {
            if (!::IsWindowVisible(running)) ShowNotTopmost(running, false);
            if (::IsIconic(running)) ::OpenIcon(running);
            ForceActivate(running);
        }
    }
    app.exitProgram(0);
}

std::string HashTextMd5(std::string_view bytes, std::optional<bool> upperCase, std::optional<bool> sixteen) {
    CryptContext context;
    if (!::CryptAcquireContextA(&context.handle, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        !::CryptAcquireContextA(&context.handle, nullptr, nullptr, PROV_RSA_FULL, 0))
        return {};
    CryptHash hash;
    if (!::CryptCreateHash(context.handle, CALG_MD5, 0, 0, &hash.handle)) return {};
    if (!::CryptHashData(hash.handle, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()), 0))
        return {};
    BYTE digest[16] = {};
    DWORD size = sizeof digest;
    if (!::CryptGetHashParam(hash.handle, HP_HASHVAL, digest, &size, 0)) return {};

    const char* digits = upperCase.value_or(false) ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (BYTE b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return sixteen.value_or(false) ? hex.substr(8, 16) : hex;
}

void CallRoutine(void (*routine)()) {
    if (routine) routine();
}

HWND FindMainWindowOfExe(std::string_view exeName) {
    const DWORD pid = FindProcessByExeName(exeName, false);
    if (pid == 0) return reinterpret_cast<HWND>(-1);
    return FindProcessWindow(pid, std::nullopt, std::nullopt, 100, true);
}

DWORD FindProcessByExeName(std::string_view exeName, std::optional<bool> caseSensitive) {
    win::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        const std::string name = FromUtf16(entry.szExeFile);
        const bool same = caseSensitive.value_or(false) ? name == exeName : EqualsIgnoreCaseGbk(name, exeName);
        if (same) return entry.th32ProcessID;
    }
    return 0;
}

HWND FindProcessWindow(DWORD processId, std::optional<std::string_view> caption,
                       std::optional<std::string_view> className, std::optional<int32_t> timeoutMs,
                       std::optional<bool> visibleOnly) {
    const DWORD limit = static_cast<DWORD>(timeoutMs && *timeoutMs >= 0 ? *timeoutMs : kNoTimeLimitMs);
    const DWORD start = ::GetTickCount();
    const bool onlyVisible = visibleOnly.value_or(true);
    HWND previous = nullptr;
    for (;;) {
        if (::GetTickCount() - start >= limit) return nullptr;
        HWND w = ::FindWindowExA(nullptr, previous, nullptr, nullptr);
        if (!w) return nullptr;  // one pass over the top-level windows, never again
        previous = w;
        if (onlyVisible && !::IsWindowVisible(w)) continue;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == processId && ::GetParent(w) == nullptr) {
            const std::string cls = WindowClassName(w);
            const std::string text = WindowCaption(w);
            const bool captionOk = !caption || Contains(text, *caption);
            const bool classOk = !className || Contains(cls, *className);
            if (captionOk && classOk) return w;
        }
        DispatchPending();
    }
}

std::string WindowClassName(HWND window) {
    char name[261] = {};
    const int n = ::GetClassNameA(window, name, 260);
    return std::string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string WindowCaption(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(window, text.data(), length + 1);
    std::string out = FromUtf16(std::wstring_view(text.data()));
    return out.substr(0, out.find('\0'));
}

void ShowNotTopmost(HWND window, bool topmost) {
    ::SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

HWND ForceActivate(HWND window) {
    const DWORD self = ::GetCurrentThreadId();
    const DWORD other = ::GetWindowThreadProcessId(window, nullptr);
    ::AttachThreadInput(other, self, TRUE);
    HWND previous = ::SetActiveWindow(window);
    // With the input attached, this (just started, so allowed) process may hand the
    // foreground on; activation alone leaves a window of a background process behind.
    ::SetForegroundWindow(window);
    ::AttachThreadInput(other, self, FALSE);
    // Detached, the window's thread has an input of its own again; where the foreground
    // stayed with the shared one (Wine), it would end with this process: hand it on once more.
    ::SetForegroundWindow(window);
    return previous;
}

}  // namespace kelvaro
