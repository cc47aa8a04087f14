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
 * bare_window_job_cc6_look.exe (FLOOR_LOOK, with FLOOR_JOB and FLOOR_CC6): bare_window_job_cc6.exe
 * drawing what Kelvaro's look draws at the least: its edit boxes and one label with Chinese text
 * ("当前") in Kelvaro's field font (bold, 21-pixel characters, no face name, so the system picks
 * the face), and the close button's 100 % picture (src/ui/art/close_normal.png, embedded through
 * floor_look.rc) decoded at start through the Windows Imaging Component, as Kelvaro decodes its
 * buttons' pictures, laid over the window's background and drawn at the window's right, below
 * the edit boxes.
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
#ifdef FLOOR_LOOK
#include <wincodec.h>
#include "resource_ids.h"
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

#ifdef FLOOR_LOOK
enum { kPictureLeft = 246, kPictureTop = 42, kLargestPicture = 1024 };
static HFONT g_font;
static HBITMAP g_picture;
static int g_pictureWidth, g_pictureHeight;

/* Kelvaro's field font at 96 DPI. */
static HFONT FieldFont(void) {
    LOGFONTW lf;
    ZeroMemory(&lf, sizeof lf);
    lf.lfHeight = -21;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    return CreateFontIndirectW(&lf);
}

/* Straight-alpha BGRA pixels laid over a background colour, in place. */
static void BlendOver(BYTE* bgra, size_t count, COLORREF background) {
    const BYTE bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    size_t i;
    int c;
    for (i = 0; i < count; ++i, bgra += 4) {
        for (c = 0; c < 3; ++c) bgra[c] = (BYTE)((bgra[c] * bgra[3] + bg[c] * (255 - bgra[3]) + 127) / 255);
        bgra[3] = 255;
    }
}

/* The close button's picture: its PNG resource decoded by WIC's PNG decoder, converted to 32-bit
 * BGRA into a DIB section and laid over the window's background. On any failure there is no
 * picture, as in Kelvaro. */
static void DecodePicture(HINSTANCE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDP_CLOSE_NORMAL), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    BYTE* png = loaded ? (BYTE*)LockResource(loaded) : NULL;
    DWORD size = found ? SizeofResource(module, found) : 0;
    IWICImagingFactory* factory = NULL;
    IWICStream* stream = NULL;
    IWICBitmapDecoder* decoder = NULL;
    IWICBitmapFrameDecode* frame = NULL;
    IWICFormatConverter* converter = NULL;
    UINT w = 0, h = 0;
    if (!png || size == 0 ||
        FAILED(CoCreateInstance(&CLSID_WICImagingFactory1, NULL, CLSCTX_INPROC_SERVER, &IID_IWICImagingFactory,
                                (void**)&factory)))
        return;
    if (SUCCEEDED(IWICImagingFactory_CreateStream(factory, &stream)) &&
        SUCCEEDED(IWICStream_InitializeFromMemory(stream, png, size)) &&
        SUCCEEDED(IWICImagingFactory_CreateDecoder(factory, &GUID_ContainerFormatPng, NULL, &decoder)) &&
        SUCCEEDED(IWICBitmapDecoder_Initialize(decoder, (IStream*)stream, WICDecodeMetadataCacheOnDemand)) &&
        SUCCEEDED(IWICBitmapDecoder_GetFrame(decoder, 0, &frame)) &&
        SUCCEEDED(IWICBitmapFrameDecode_GetSize(frame, &w, &h)) && w > 0 && h > 0 && w <= kLargestPicture &&
        h <= kLargestPicture && SUCCEEDED(IWICImagingFactory_CreateFormatConverter(factory, &converter)) &&
        SUCCEEDED(IWICFormatConverter_Initialize(converter, (IWICBitmapSource*)frame, &GUID_WICPixelFormat32bppBGRA,
                                                 WICBitmapDitherTypeNone, NULL, 0.0, WICBitmapPaletteTypeCustom))) {
        BITMAPINFO info;
        void* bits = NULL;
        ZeroMemory(&info, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = (LONG)w;
        info.bmiHeader.biHeight = -(LONG)h; /* top-down */
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        g_picture = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        if (g_picture && bits &&
            SUCCEEDED(IWICFormatConverter_CopyPixels(converter, NULL, w * 4, w * h * 4, (BYTE*)bits))) {
            BlendOver((BYTE*)bits, (size_t)w * h, GetSysColor(COLOR_BTNFACE));
            g_pictureWidth = (int)w;
            g_pictureHeight = (int)h;
        } else if (g_picture) {
            DeleteObject(g_picture);
            g_picture = NULL;
        }
    }
    if (converter) IWICFormatConverter_Release(converter);
    if (frame) IWICBitmapFrameDecode_Release(frame);
    if (decoder) IWICBitmapDecoder_Release(decoder);
    if (stream) IWICStream_Release(stream);
    IWICImagingFactory_Release(factory);
}

static void PaintPicture(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (g_picture) {
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            HGDIOBJ old = SelectObject(memory, g_picture);
            BitBlt(dc, kPictureLeft, kPictureTop, g_pictureWidth, g_pictureHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
    EndPaint(w, &ps);
}
#endif

static LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
#ifdef FLOOR_JOB
        Tick();
#endif
        return 0;
#ifdef FLOOR_LOOK
    case WM_PAINT:
        PaintPicture(w);
        return 0;
#endif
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
#if defined FLOOR_JOB || defined FLOOR_LOOK
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
#endif
#ifdef FLOOR_JOB
    BindEndpoint();
#endif
#ifdef FLOOR_LOOK
    DecodePicture(module);
    g_font = FieldFont();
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
#ifdef FLOOR_LOOK
            SendMessageW(g_edits[i], WM_SETFONT, (WPARAM)g_font, FALSE);
#endif
        }
    }
#endif
#ifdef FLOOR_LOOK
    {
        /* The label "当前" (UTF-16), where Kelvaro has it. */
        HWND label = CreateWindowExW(0, L"STATIC", L"\x5F53\x524D", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 7, 48, 42, 30,
                                     main, NULL, module, NULL);
        SendMessageW(label, WM_SETFONT, (WPARAM)g_font, FALSE);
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
