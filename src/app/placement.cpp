#include "app/placement.h"

#include <atomic>
#include <mutex>

#include "app/fade_rules.h"
#include "app/placement_rules.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

// The one fade of the program, shared by every chain of fade workers.
FadeState g_fade;
std::atomic<HWND> g_fadeWindow{nullptr};

DWORD WINAPI FadeStep(void*);

void StartFadeWorker() {
    win::ScopedHandle thread(::CreateThread(nullptr, 0, &FadeStep, nullptr, 0, nullptr));
}

// Held by a worker from its step of the alpha until that alpha is on the window, so that two
// chains (a second fade started during the first) apply their alphas in the order they were
// computed: otherwise a chain that computed 252 could apply it after the other applied 255,
// and the window would stay short of opaque. Only workers take it; the GUI thread, which
// the cross-thread style change waits for, never does.
std::mutex g_applyLock;

// One step of the fade on a worker of its own; its last act is to start the next worker.
DWORD WINAPI FadeStep(void*) {
    {
        std::lock_guard<std::mutex> lock(g_applyLock);
        const std::optional<int32_t> alpha = g_fade.Advance();
        if (!alpha) return 0;  // the fade is over
        SetWindowAlpha(g_fadeWindow, *alpha);
    }
    ::Sleep(10);
    StartFadeWorker();
    return 0;
}

using SetLayeredAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

}  // namespace

void CentreWindow(ui::MainWindow& window) {
    window.SetLeft(CentreLeft(::GetSystemMetrics(SM_CXSCREEN), window.Width()));
    window.SetTop(QuarterTop(::GetSystemMetrics(SM_CYSCREEN), window.Height()));
}

void FadeInWindow(HWND window, int32_t step) {
    g_fadeWindow = window;
    g_fade.Start(step);
    SetWindowAlpha(window, FadeState::kStartAlpha);
    StartFadeWorker();
}

void SetWindowAlpha(HWND window, int32_t alpha) {
    const BYTE applied = static_cast<BYTE>(AlphaToApply(alpha));
    ::SetWindowLongA(window, GWL_EXSTYLE, WS_EX_LAYERED);
    // Looked up when used: layered windows are a user32 feature of their own.
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    auto setAttributes = user32 ? reinterpret_cast<SetLayeredAttributes>(
                                      reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")))
                                : nullptr;
    if (setAttributes) setAttributes(window, 0, applied, LWA_ALPHA);
}

}  // namespace kelvaro
