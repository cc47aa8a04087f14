// Drives a real Kelvaro.exe from a second process under the same Wine prefix: starts it in
// a run directory of its own, finds its windows and controls, reads and changes them the
// way a user would, and ends it again. Used by the end-to-end tests and the benchmark.
//
// Texts cross this interface as GBK byte strings (code page 936, whatever the system's
// ANSI code page is); the UTF-16 forms are used only at the window messages.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "endpoint_control.h"
#include "test_files.h"
#include "win/scoped.h"

namespace kelvaro::e2e {

using Ms = std::chrono::milliseconds;
inline constexpr Ms kDefaultWait{5000};

// Raised when the rig itself cannot do its part (no exe to start, a folder that cannot be
// made); a test that gets one fails with the message.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asks pred every `every` until it holds or `timeout` has passed; returns whether it held.
// The one way the rig waits for the program: no bare sleeps.
bool WaitUntil(const std::function<bool()>& pred, Ms timeout = kDefaultWait, Ms every = Ms{5});

// Code page 936 conversions, independent of the system's ANSI code page.
using testsupport::FromGbk;
using testsupport::ToGbk;
// "CA B1 A3 BA" for messages about byte strings.
std::string HexBytes(std::string_view bytes);

// ---------------------------------------------------------------------------------------
// The main window's visible controls, in creation (and stacking) order.

enum class Control {
    透明标签1, 编辑框_时, 透明标签2, 编辑框_分, 编辑框_秒, 透明标签3,
    关闭, 最小化, HomepageButton, 目标音量, 透明标签5, 当前, 透明标签4,
};
enum class ControlKind { Label, Edit, PictureButton };

struct ControlPlace {
    Control control;
    const char* name;  // UTF-8, for messages
    ControlKind kind;
    int left, top, width;  // in the main window's client coordinates
};

inline constexpr int kMainWidth = 282;
inline constexpr int kMainHeight = 78;

inline constexpr std::array<ControlPlace, 13> kControlPlaces{{
    {Control::透明标签1, "透明标签1", ControlKind::Label, 8, 13, 35},
    {Control::编辑框_时, "编辑框_时", ControlKind::Edit, 42, 9, 35},
    {Control::透明标签2, "透明标签2", ControlKind::Label, 87, 13, 35},
    {Control::编辑框_分, "编辑框_分", ControlKind::Edit, 119, 9, 35},
    {Control::编辑框_秒, "编辑框_秒", ControlKind::Edit, 197, 9, 35},
    {Control::透明标签3, "透明标签3", ControlKind::Label, 163, 13, 35},
    {Control::关闭, "关闭", ControlKind::PictureButton, 246, 5, 30},
    {Control::最小化, "最小化", ControlKind::PictureButton, 246, 42, 30},
    {Control::HomepageButton, "homepage button", ControlKind::PictureButton, 209, 42, 30},
    {Control::目标音量, "目标音量", ControlKind::Edit, 157, 46, 44},
    {Control::透明标签5, "透明标签5", ControlKind::Label, 113, 49, 41},
    {Control::当前, "当前", ControlKind::Edit, 55, 45, 44},
    {Control::透明标签4, "透明标签4", ControlKind::Label, 7, 48, 42},
}};

const ControlPlace& PlaceOf(Control c);

// A length of the form (96-DPI pixels) at a display scale, rounded as the program rounds
// (halves away from zero).
int ScaledPixels(int pixels, int dpi);

// The display scale a program started from now on in this prefix is shown at: the prefix's
// LogPixels (HKCU\Control Panel\Desktop), which a Wine process reads when it starts. Set for
// the owner's lifetime; then the value before (96 when there was none) is put back.
class DisplayScale {
public:
    explicit DisplayScale(int dpi);
    ~DisplayScale();
    DisplayScale(const DisplayScale&) = delete;
    DisplayScale& operator=(const DisplayScale&) = delete;
    bool set() const { return set_; }

private:
    bool set_ = false;
    DWORD before_ = 96;
};

// ---------------------------------------------------------------------------------------
// Facts about any window, read from outside its process.

struct WindowFacts {
    bool exists = false;
    bool visible = false;
    bool iconic = false;
    bool topmost = false;
    RECT rect{};  // screen coordinates
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;   // GetWindow(GW_OWNER)
    HWND parent = nullptr;  // GetParent
    std::wstring className;
    std::optional<BYTE> alpha;       // constant alpha of a layered window with LWA_ALPHA
    std::optional<RECT> regionBox;   // bounding box of the window region, if it has one

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

WindowFacts ReadWindowFacts(HWND w);
std::optional<BYTE> LayeredAlpha(HWND w);
std::optional<RECT> RegionBox(HWND w);
std::wstring ClassNameOf(HWND w);

// A window's text through WM_GETTEXT (W form), as GBK; nullopt when the window does not
// answer within the time-out (gone or hung).
std::optional<std::string> ReadText(HWND w);
// WM_SETTEXT (W form) with GBK text; false when the window did not answer.
bool WriteText(HWND w, std::string_view gbk);

// ---------------------------------------------------------------------------------------
// Message boxes of a process (class #32770).

struct MessageBoxFacts {
    HWND box = nullptr;
    std::string title;  // GBK
    std::string text;   // GBK, the box's message
    RECT rect{};
};

HWND FindMessageBox(DWORD pid);
MessageBoxFacts ReadMessageBox(HWND box);
// BM_CLICK on the box's button with this id (IDOK 1, IDYES 6, IDNO 7).
bool PressButton(HWND box, int id);

// ---------------------------------------------------------------------------------------
// Files, registry, the instance event.

using testsupport::FileIsThere;
using testsupport::ReadFileBytes;
// Makes the file anew with the bytes, or fails the test (DriverError).
void WriteFileBytes(const std::wstring& path, std::string_view bytes);

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string bytes;  // raw data, as RegQueryValueExA gives it
};

inline constexpr const char* kAutostartKey = "software\\microsoft\\windows\\CurrentVersion\\Run";
inline constexpr const char* kAutostartValue = "Kelvaro";

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const char* key, const char* name);
// A REG_SZ value read in its UTF-16 form, without its terminating NUL; nullopt when it is
// missing, of another type or not terminated.
std::optional<std::wstring> ReadRegistryText(HKEY root, const char* key, const char* name);
// Removes a value so that a test sees the program write it; true when it is gone after.
bool DeleteRegistryValue(HKEY root, const char* key, const char* name);

// True while some process holds the program's named instance event.
bool InstanceEventExists();

// Wine's own notification area (a top-level "Wine System Tray" window of explorer.exe) is
// shown while at least one icon is up in the session and hidden when none is.
HWND WineTrayWindow();
bool TrayShowsIcons();

// Whether a window carries a window property of this name (read across processes).
bool HasWindowProperty(HWND w, const char* name);

// ---------------------------------------------------------------------------------------
// A process held still, as a stalled GUI thread or a sleeping computer holds it.

// Suspends every thread of the process (SuspendThread from this process, on each thread a
// Toolhelp snapshot lists, snapshot after snapshot until one shows no thread that is not
// held yet) and resumes them when resume() is called or the holder ends, so that a failing
// test never leaves the program frozen. Raises DriverError when no thread could be held, or
// when the process keeps starting threads; nothing is held then.
class HeldThreads {
public:
    explicit HeldThreads(DWORD pid);
    ~HeldThreads() { resume(); }
    HeldThreads(const HeldThreads&) = delete;
    HeldThreads& operator=(const HeldThreads&) = delete;

    std::size_t count() const { return threads_.size(); }
    // ResumeThread on every held thread, once; later calls do nothing.
    void resume();

private:
    std::vector<std::pair<DWORD, win::ScopedHandle>> threads_;  // thread id, handle
};

// ---------------------------------------------------------------------------------------
// One started program.

struct LaunchOptions {
    // Folder name under C:\kelvaro-e2e\; emptied before the start unless keepRunDirectory.
    std::wstring runName;
    // Start in the folder as an earlier run left it (a second instance, a restart with the
    // settings saved before); the exe is copied only if it is not there yet.
    bool keepRunDirectory = false;
    // File name of the copy that is started (a renamed copy with another name).
    std::wstring exeName = L"Kelvaro.exe";
    // The Windows path of the exe that is copied there; empty: ExeUnderTest().
    std::wstring exeSource;
    // When set, Kelvaro.ini is written with exactly these bytes before the start.
    std::optional<std::string> settings;
    // Extra environment variables for the program, on top of the rig's own environment.
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    // Current directory of the new process; empty means C:\kelvaro-e2e (not the run
    // directory, so that the program has to find its files by its own path).
    std::wstring currentDirectory;
    // When set, the process is started from this command line alone (no application name),
    // as the system starts an autostart value's command at logon; otherwise from the exe's
    // quoted path.
    std::wstring commandLine;
    // Gives the program a fake audio endpoint block of its own (KELVARO_FAKE_ENDPOINT),
    // prepared by prepareEndpoint before the start; off, the program gets whatever the
    // prefix offers (the shared default block, or no endpoint).
    bool ownEndpoint = true;
    std::function<void(fake_endpoint::EndpointControl&)> prepareEndpoint;
    // The display scale the program starts at (a DisplayScale the test holds): the rig looks
    // for its window and controls at the form's places and sizes scaled for it.
    int dpi = 96;
};

// The Windows path of the exe under test (env KELVARO_EXE, a Unix path).
std::wstring ExeUnderTest();
// The Windows path of an exe given by its Unix path; raises DriverError when it is missing.
std::wstring WindowsPathOfExe(const char* unixPath);
// C:\kelvaro-e2e\<name>\, created and emptied.
std::wstring PrepareRunDirectory(const std::wstring& name);
// A test name made fit for a folder name.
std::wstring RunNameFrom(std::string_view testName);

class Program {
public:
    // Copies the exe into a fresh run directory and starts it; returns once the process
    // runs (not waiting for any window).
    explicit Program(const LaunchOptions& options);
    // Ends the process if it still runs, and waits for it.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD pid() const { return pid_; }
    HANDLE process() const { return process_.get(); }
    const std::wstring& runDirectory() const { return runDir_; }  // ends in a backslash
    const std::wstring& exePath() const { return exePath_; }
    std::wstring settingsPath() const { return runDir_ + L"Kelvaro.ini"; }
    // The program's own endpoint block (LaunchOptions::ownEndpoint); raises DriverError
    // when it was started without one.
    fake_endpoint::EndpointControl& endpoint();

    // All top-level windows of the process, hidden ones too.
    std::vector<HWND> topLevelWindows() const;
    int dpi() const { return dpi_; }
    // The 282 x 78 top-level window (at 96 DPI; scaled for the program's dpi), hidden or shown, as soon as it exists (its controls
    // may not be made yet); nullptr if none within the time-out. Once found, the same
    // handle is returned as long as it is a window.
    HWND waitMainWindow(Ms timeout = kDefaultWait);
    // The main window once the program is ready for the user: its controls exist and its
    // GUI thread handles posted messages (its start-up has returned into a message loop).
    // nullptr if that does not happen within the time-out.
    HWND waitReady(Ms timeout = kDefaultWait);
    // waitReady, raising DriverError when the program does not get ready.
    HWND mainWindow();
    HWND owner();
    // The control whose window sits at the control's place; nullptr if none.
    HWND control(Control c);
    // All direct child windows of the main window, top of the stacking order first.
    std::vector<HWND> children();

    // Waits until the program's GUI thread has handled every message posted to it so far.
    // `busy` is a control the caller is acting on, which the wait must not use.
    bool sync(Control busy = Control::透明标签1);

    std::optional<std::string> text(Control c);
    bool setText(Control c, std::string_view gbk);
    // Puts the caret at the end and posts the characters as WM_CHAR, then syncs.
    bool type(Control c, std::string_view gbk);
    // Selects all and posts a backspace, as a user clears a field; then syncs.
    bool clear(Control c);
    // Selects all and posts the characters as WM_CHAR, as a user types over a field's text; then syncs.
    bool typeOver(Control c, std::string_view gbk);
    // Posts a mouse move, a left-button press and release at (15, 15); then syncs.
    bool click(Control c);
    // Posts the tray callback message 0x8064 with this mouse message; then syncs.
    bool trayEvent(UINT mouseMessage);

    // A shown message box of the process, nullptr if none appears within the time-out.
    HWND waitMessageBox(Ms timeout = kDefaultWait);

    bool running() const;
    // The exit code once the process has ended within the time-out.
    std::optional<DWORD> waitExit(Ms timeout = kDefaultWait);
    void terminate();

private:
    std::optional<fake_endpoint::EndpointControl> endpoint_;  // outlives the process
    win::ScopedHandle job_;
    win::ScopedHandle process_;
    DWORD pid_ = 0;
    int dpi_ = 96;
    std::wstring runDir_;
    std::wstring exePath_;
    // The control at its place, looked up once: the program moves its window while the
    // rig may be looking, so places are compared only until each control is known.
    HWND findControl(Control c);

    HWND main_ = nullptr;
    bool ready_ = false;
    std::array<HWND, kControlPlaces.size()> controls_{};
};

}  // namespace kelvaro::e2e
