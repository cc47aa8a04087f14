/* The footprint benchmark's floors: the least a Win32 program with Kelvaro's window can be.
 *
 * bare_window.exe: a frameless, topmost 282 x 78 window owned by a hidden tool window, placed
 * as Kelvaro places its window, with a 1 s timer that does nothing.
 * bare_window_job.exe (FLOOR_JOB): the same, doing the least of Kelvaro's job: it binds the
 * default playback endpoint and registers a device-change listener once, and on every tick
 * reads three edit boxes, reads the endpoint's master level, shows it in a fourth edit box
 * and sets it again.
 * bare_window_cc6.exe and bare_window_job_cc6.exe (FLOOR_CC6): bare_window.exe and
 * bare_window_job.exe carrying Kelvaro's own manifest (src/ui/kelvaro.manifest, which asks for
 * Common Controls 6, embedded through floor_cc6.rc as src/ui/resources.rc embeds it), with every
 * edit box subclassed through comctl32's SetWindowSubclass as Kelvaro's edit fields are; the
 * bare one gets a single edit box for that.
 */
#define COBJMACROS
#include <windows.h>

#ifdef FLOOR_CC6
#include <commctrl.h>
#endif
#ifdef FLOOR_JOB
#include <initguid.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
#endif

enum { kWidth = 282, kHeight = 78, kTimer = 1 };

#ifdef FLOOR_JOB
enum { kEdits = 4 };
#else
enum { kEdits = 1 };
#endif
#if defined FLOOR_JOB || defined FLOOR_CC6
static HWND g_edits[kEdits];
#endif

#ifdef FLOOR_CC6
/* A subclass that passes every message on, as Kelvaro's edit fields pass on all but a few. */
static LRESULT CALLBACK EditSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    (void)ref;
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(w, EditSubclass, id);
    return DefSubclassProc(w, msg, wp, lp);
}
#endif

#ifdef FLOOR_JOB
static IAudioEndpointVolume* g_volume;

/* A listener that is told of device changes and does nothing with them. */
static HRESULT STDMETHODCALLTYPE NcQuery(IMMNotificationClient* self, REFIID riid, void** out) {
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IMMNotificationClient)) {
        *out = self;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE NcRef(IMMNotificationClient* self) { (void)self; return 1; }
static HRESULT STDMETHODCALLTYPE NcState(IMMNotificationClient* s, LPCWSTR id, DWORD st) { (void)s; (void)id; (void)st; return S_OK; }
static HRESULT STDMETHODCALLTYPE NcId(IMMNotificationClient* s, LPCWSTR id) { (void)s; (void)id; return S_OK; }
static HRESULT STDMETHODCALLTYPE NcDefault(IMMNotificationClient* s, EDataFlow f, ERole r, LPCWSTR id) { (void)s; (void)f; (void)r; (void)id; return S_OK; }
static HRESULT STDMETHODCALLTYPE NcProperty(IMMNotificationClient* s, LPCWSTR id, const PROPERTYKEY k) { (void)s; (void)id; (void)k; return S_OK; }
static IMMNotificationClientVtbl g_listenerVtbl = {NcQuery, NcRef, NcRef, NcState, NcId, NcId, NcDefault, NcProperty};
static IMMNotificationClient g_listener = {&g_listenerVtbl};

static void BindEndpoint(void) {
    IMMDeviceEnumerator* devices = NULL;
    IMMDevice* device = NULL;
    if (FAILED(CoCreateInstance(&CLSID_MMDeviceEnumerator, NULL, CLSCTX_ALL, &IID_IMMDeviceEnumerator,
                                (void**)&devices)))
        return;
    IMMDeviceEnumerator_RegisterEndpointNotificationCallback(devices, &g_listener);
    if (SUCCEEDED(IMMDeviceEnumerator_GetDefaultAudioEndpoint(devices, eRender, eConsole, &device))) {
        IMMDevice_Activate(device, &IID_IAudioEndpointVolume, CLSCTX_ALL, NULL, (void**)&g_volume);
        IMMDevice_Release(device);
    }
    IMMDeviceEnumerator_Release(devices);  /* the registration outlasts the enumerator */
}

static void Tick(void) {
    wchar_t text[16];
    float level = -1.0f;
    int i;
    for (i = 0; i < 3; ++i) GetWindowTextW(g_edits[i], text, 16);
    if (g_volume) IAudioEndpointVolume_GetMasterVolumeLevelScalar(g_volume, &level);
    wsprintfW(text, L"%d", (int)(level * 100.0f + 0.5f));
    SetWindowTextW(g_edits[3], text);
    if (g_volume) IAudioEndpointVolume_SetMasterVolumeLevelScalar(g_volume, level, NULL);
}
#endif

static LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
#ifdef FLOOR_JOB
        Tick();
#endif
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE module, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASSW wc;
    HWND owner, main;
    MSG m;
    (void)prev; (void)cmd; (void)show;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"BareWindow";
    RegisterClassW(&wc);
#ifdef FLOOR_JOB
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    BindEndpoint();
#endif
    owner = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, NULL, NULL, module, NULL);
    main = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"bare", WS_POPUP | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                           (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 4,
                           kWidth, kHeight, owner, NULL, module, NULL);
#if defined FLOOR_JOB || defined FLOOR_CC6
    {
        int i;
        for (i = 0; i < kEdits; ++i) {
            g_edits[i] = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 8 + 68 * i, 9, 60, 22,
                                         main, NULL, module, NULL);
#ifdef FLOOR_CC6
            SetWindowSubclass(g_edits[i], EditSubclass, 1, 0);
#endif
        }
    }
#endif
    SetTimer(main, kTimer, 1000, NULL);
    ShowWindow(main, SW_SHOW);
    while (GetMessageW(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
