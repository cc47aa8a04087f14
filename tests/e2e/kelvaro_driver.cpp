#include "kelvaro_driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kelvaro::e2e {
namespace {

constexpr UINT kSendTimeoutMs = 3000;
constexpr UINT kTrayCallbackMessage = 0x8064;
constexpr WPARAM kTrayIconId = 100;
const wchar_t kRunRoot[] = L"C:\\kelvaro-e2e";

// SendMessageTimeoutW that gives the result, or nullopt when the window did not answer.
std::optional<LRESULT> Send(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(w, msg, wp, lp, SMTO_NORMAL | SMTO_ABORTIFHUNG, kSendTimeoutMs,
                               &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

std::wstring LastErrorText(const wchar_t* what) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L" (error %lu)", ::GetLastError());
    return std::wstring(what) + buf;
}

[[noreturn]] void Fail(const std::wstring& what) {
    throw DriverError(ToGbk(what));
}

// The environment of this process with the given variables added or replaced.
std::wstring BuildEnvironment(const std::vector<std::pair<std::wstring, std::wstring>>& extra) {
    std::vector<std::wstring> vars;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) vars.emplace_back(p);
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : extra) {
        auto sameName = [&](const std::wstring& v) {
            return v.size() > name.size() && v[name.size()] == L'=' &&
                   ::CompareStringOrdinal(v.c_str(), static_cast<int>(name.size()), name.c_str(),
                                          static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
        };
        vars.erase(std::remove_if(vars.begin(), vars.end(), sameName), vars.end());
        vars.push_back(name + L"=" + value);
    }
    std::wstring block;
    for (const auto& v : vars) {
        block += v;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

struct EnumState {
    DWORD pid;
    std::vector<HWND>* out;
};

BOOL CALLBACK CollectWindowOfProcess(HWND w, LPARAM lp) {
    auto* st = reinterpret_cast<EnumState*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == st->pid) st->out->push_back(w);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND main) {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(main, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// A child's rectangle in the main window's client coordinates. The program may move its
// window meanwhile: the reading counts only if the window stood still around it.
std::optional<RECT> PlaceInClient(HWND main, HWND child) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        RECT before{}, after{}, r{};
        ::GetWindowRect(main, &before);
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
        ::GetWindowRect(main, &after);
        if (::EqualRect(&before, &after)) return r;
    }
    return std::nullopt;
}

HWND ControlOf(HWND main, Control c, int dpi) {
    const ControlPlace& place = PlaceOf(c);
    const int left = ScaledPixels(place.left, dpi), top = ScaledPixels(place.top, dpi);
    const int width = ScaledPixels(place.width, dpi);
    for (HWND child : ChildrenOf(main)) {
        auto r = PlaceInClient(main, child);
        if (r && r->left == left && r->top == top && r->right - r->left == width) return child;
    }
    return nullptr;
}

// The rig reads the program's windows in physical pixels, whatever the display scale: it is
// per-monitor DPI-aware (V2 where the system has it, else system-aware), declared before it
// makes or reads any window.
const bool kDpiAware = [] {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const auto set = user32 ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(
                                  ::GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                            : nullptr;
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (set && set(perMonitorV2)) return true;
    return ::SetProcessDPIAware() != FALSE;
}();

}  // namespace

// ---------------------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& pred, Ms timeout, Ms every) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(every);
    }
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out.push_back(' ');
        out += buf;
    }
    return out;
}

int ScaledPixels(int pixels, int dpi) {
    const long long product = static_cast<long long>(pixels) * dpi;
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

namespace {
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
}

DisplayScale::DisplayScale(int dpi) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return;
    DWORD value = 0, size = sizeof value, type = 0;
    if (::RegQueryValueExW(key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        before_ = value;
    const DWORD wanted = static_cast<DWORD>(dpi);
    set_ = ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wanted),
                            sizeof wanted) == ERROR_SUCCESS;
    ::RegCloseKey(key);
}

DisplayScale::~DisplayScale() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_), sizeof before_);
    ::RegCloseKey(key);
}

const ControlPlace& PlaceOf(Control c) {
    for (const auto& p : kControlPlaces)
        if (p.control == c) return p;
    throw DriverError("unknown control");
}

// ---------------------------------------------------------------------------------------

std::wstring ClassNameOf(HWND w) {
    wchar_t buf[256] = {};
    int n = ::GetClassNameW(w, buf, 256);
    return std::wstring(buf, n > 0 ? n : 0);
}

std::optional<BYTE> LayeredAlpha(HWND w) {
    if (!(::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED)) return std::nullopt;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!::GetLayeredWindowAttributes(w, &key, &alpha, &flags) || !(flags & LWA_ALPHA))
        return std::nullopt;
    return alpha;
}

std::optional<RECT> RegionBox(HWND w) {
    win::ScopedGdiObject rgn(::CreateRectRgn(0, 0, 0, 0));
    int kind = ::GetWindowRgn(w, static_cast<HRGN>(rgn.get()));
    if (kind == ERROR || kind == NULLREGION) return std::nullopt;
    RECT box{};
    ::GetRgnBox(static_cast<HRGN>(rgn.get()), &box);
    return box;
}

WindowFacts ReadWindowFacts(HWND w) {
    WindowFacts f;
    f.exists = w && ::IsWindow(w);
    if (!f.exists) return f;
    f.visible = ::IsWindowVisible(w);
    f.iconic = ::IsIconic(w);
    ::GetWindowRect(w, &f.rect);
    f.style = static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE));
    f.exStyle = static_cast<DWORD>(::GetWindowLongW(w, GWL_EXSTYLE));
    f.topmost = (f.exStyle & WS_EX_TOPMOST) != 0;
    f.owner = ::GetWindow(w, GW_OWNER);
    f.parent = ::GetParent(w);
    f.className = ClassNameOf(w);
    f.alpha = LayeredAlpha(w);
    f.regionBox = RegionBox(w);
    return f;
}

std::optional<std::string> ReadText(HWND w) {
    auto len = Send(w, WM_GETTEXTLENGTH, 0, 0);
    if (!len) return std::nullopt;
    std::wstring buf(static_cast<size_t>(*len) + 1, L'\0');
    auto got = Send(w, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    if (!got) return std::nullopt;
    buf.resize(std::min<size_t>(static_cast<size_t>(*got), buf.size() - 1));
    return ToGbk(buf);
}

bool WriteText(HWND w, std::string_view gbk) {
    std::wstring text = FromGbk(gbk);
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())).has_value();
}

// ---------------------------------------------------------------------------------------

HWND FindMessageBox(DWORD pid) {
    std::vector<HWND> windows;
    EnumState st{pid, &windows};
    ::EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&st));
    for (HWND w : windows)
        if (ClassNameOf(w) == L"#32770") return w;
    return nullptr;
}

MessageBoxFacts ReadMessageBox(HWND box) {
    MessageBoxFacts f;
    f.box = box;
    f.title = ReadText(box).value_or("");
    ::GetWindowRect(box, &f.rect);
    // The message is the static with id 0xFFFF; otherwise the first static with a text
    // (the icon's static has none).
    if (HWND msg = ::GetDlgItem(box, 0xFFFF)) {
        f.text = ReadText(msg).value_or("");
        return f;
    }
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::CompareStringOrdinal(ClassNameOf(c).c_str(), -1, L"Static", -1, TRUE) != CSTR_EQUAL)
            continue;
        std::string t = ReadText(c).value_or("");
        if (!t.empty()) {
            f.text = t;
            break;
        }
    }
    return f;
}

bool PressButton(HWND box, int id) {
    HWND button = nullptr;
    WaitUntil([&] {
        button = ::GetDlgItem(box, id);
        return button != nullptr || !::IsWindow(box);
    });
    if (!button) return false;
    return Send(button, BM_CLICK, 0, 0).has_value();
}

// ---------------------------------------------------------------------------------------

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    if (!testsupport::WriteFileBytes(path, bytes)) Fail(LastErrorText((L"cannot write " + path).c_str()));
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const char* key, const char* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return std::nullopt;
    win::ScopedRegKey k(raw);
    RegistryValue v;
    DWORD size = 0;
    if (::RegQueryValueExA(k.get(), name, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.bytes.resize(size);
    if (::RegQueryValueExA(k.get(), name, nullptr, &v.type,
                           reinterpret_cast<BYTE*>(v.bytes.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.bytes.resize(size);
    return v;
}

std::optional<std::wstring> ReadRegistryText(HKEY root, const char* key, const char* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return std::nullopt;
    win::ScopedRegKey k(raw);
    const std::wstring wideName = FromGbk(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (::RegQueryValueExW(k.get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::RegQueryValueExW(k.get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                           &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    if (text.empty() || text.back() != L'\0') return std::nullopt;  // REG_SZ data ends in its NUL
    text.pop_back();
    return text;
}

bool DeleteRegistryValue(HKEY root, const char* key, const char* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(root, key, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return true;  // no key, no value
    win::ScopedRegKey k(raw);
    LONG r = ::RegDeleteValueA(k.get(), name);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

bool InstanceEventExists() {
    win::ScopedHandle e(::OpenEventA(SYNCHRONIZE, FALSE, "d3xkgd"));
    return static_cast<bool>(e);
}

HWND WineTrayWindow() {
    return ::FindWindowW(nullptr, L"Wine System Tray");
}

bool TrayShowsIcons() {
    HWND tray = WineTrayWindow();
    return tray && ::IsWindowVisible(tray);
}

bool HasWindowProperty(HWND w, const char* name) {
    return ::GetPropA(w, name) != nullptr;
}

// ---------------------------------------------------------------------------------------

HeldThreads::HeldThreads(DWORD pid) {
    // A thread started between a snapshot and the holds is found by the next snapshot.
    constexpr int kMaxSnapshots = 20;
    for (int pass = 0; pass < kMaxSnapshots; ++pass) {
        win::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        if (!snapshot) {
            resume();
            Fail(LastErrorText(L"CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD)"));
        }
        bool found = false;
        THREADENTRY32 te{};
        te.dwSize = sizeof te;
        for (BOOL more = ::Thread32First(snapshot.get(), &te); more; more = ::Thread32Next(snapshot.get(), &te)) {
            if (te.th32OwnerProcessID != pid) continue;
            const DWORD id = te.th32ThreadID;
            if (std::any_of(threads_.begin(), threads_.end(), [id](const auto& t) { return t.first == id; }))
                continue;
            win::ScopedHandle thread(::OpenThread(THREAD_SUSPEND_RESUME, FALSE, id));
            // A thread that ended since the snapshot can be neither opened nor suspended.
            if (!thread || ::SuspendThread(thread.get()) == static_cast<DWORD>(-1)) continue;
            threads_.emplace_back(id, std::move(thread));
            found = true;
        }
        if (!found) {
            if (threads_.empty()) Fail(L"no thread of the process could be suspended");
            return;
        }
    }
    resume();
    Fail(L"the process kept starting threads while they were being suspended");
}

void HeldThreads::resume() {
    for (auto& [id, thread] : threads_) ::ResumeThread(thread.get());
    threads_.clear();
}

// ---------------------------------------------------------------------------------------

std::wstring ExeUnderTest() {
    const char* unix = std::getenv("KELVARO_EXE");
    if (!unix || !*unix) throw DriverError("KELVARO_EXE is not set (run the tests with scripts/test)");
    return WindowsPathOfExe(unix);
}

std::wstring WindowsPathOfExe(const char* unix) {
    // Wine's own mapping of a Unix path; Z:\ plus the path is what it gives by default.
    using ToDos = WCHAR* (*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    std::wstring path;
    if (toDos) {
        if (WCHAR* dos = toDos(unix)) {
            path = dos;
            ::HeapFree(::GetProcessHeap(), 0, dos);
        }
    }
    if (path.empty()) {
        path = L"Z:";
        for (const char* p = unix; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    }
    if (!FileIsThere(path)) Fail(L"the program is missing: " + path);
    return path;
}

std::wstring RunNameFrom(std::string_view testName) {
    std::wstring out;
    for (char c : testName) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        out.push_back(plain ? static_cast<wchar_t>(c) : L'_');
    }
    return out.empty() ? std::wstring(L"run") : out;
}

std::wstring PrepareRunDirectory(const std::wstring& name) {
    ::CreateDirectoryW(kRunRoot, nullptr);
    std::wstring dir = std::wstring(kRunRoot) + L"\\" + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    DWORD a = ::GetFileAttributesW(dir.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY))
        Fail(LastErrorText((L"cannot make " + dir).c_str()));
    if (const std::optional<testsupport::NotDeleted> left = testsupport::EmptyFolder(dir)) {
        ::SetLastError(left->error);
        Fail(LastErrorText((L"cannot delete " + left->path).c_str()));
    }
    return dir + L"\\";
}

Program::Program(const LaunchOptions& options) : dpi_(options.dpi) {
    if (options.runName.empty()) throw DriverError("a run needs a name");
    if (options.keepRunDirectory) {
        runDir_ = std::wstring(kRunRoot) + L"\\" + options.runName + L"\\";
        ::CreateDirectoryW(kRunRoot, nullptr);
        ::CreateDirectoryW(runDir_.c_str(), nullptr);
    } else {
        runDir_ = PrepareRunDirectory(options.runName);
    }
    exePath_ = runDir_ + options.exeName;
    if (!FileIsThere(exePath_)) {
        std::wstring source = options.exeSource.empty() ? ExeUnderTest() : options.exeSource;
        if (!::CopyFileW(source.c_str(), exePath_.c_str(), FALSE))
            Fail(LastErrorText((L"cannot copy " + source + L" to " + exePath_).c_str()));
    }
    if (options.settings) WriteFileBytes(settingsPath(), *options.settings);

    // A job that ends the program with this process, should a test die before its teardown.
    job_.reset(::CreateJobObjectW(nullptr, nullptr));
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    auto environment = options.environment;
    if (options.ownEndpoint) {
        static LONG runs = 0;
        wchar_t name[96];
        std::swprintf(name, 96, L"KelvaroE2eEndpoint-%lu-%ld-%lu", ::GetCurrentProcessId(),
                      ::InterlockedIncrement(&runs), ::GetTickCount());
        try {
            endpoint_.emplace(name);
        } catch (const std::exception& e) {
            throw DriverError(std::string("cannot make the fake endpoint's block: ") + e.what());
        }
        if (options.prepareEndpoint) options.prepareEndpoint(*endpoint_);
        environment.emplace_back(L"KELVARO_FAKE_ENDPOINT", name);
    }
    std::wstring env = BuildEnvironment(environment);
    std::wstring cwd = options.currentDirectory.empty() ? std::wstring(kRunRoot) : options.currentDirectory;
    std::wstring cmd = options.commandLine.empty() ? L"\"" + exePath_ + L"\"" : options.commandLine;
    const wchar_t* application = options.commandLine.empty() ? exePath_.c_str() : nullptr;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(application, cmd.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, env.data(), cwd.c_str(), &si, &pi))
        Fail(LastErrorText((L"cannot start " + exePath_).c_str()));
    process_.reset(pi.hProcess);
    win::ScopedHandle thread(pi.hThread);
    pid_ = pi.dwProcessId;
    if (job_) ::AssignProcessToJobObject(job_.get(), process_.get());
    ::ResumeThread(thread.get());
}

fake_endpoint::EndpointControl& Program::endpoint() {
    if (!endpoint_) throw DriverError("the program was started without an endpoint block of its own");
    return *endpoint_;
}

Program::~Program() {
    terminate();
}

bool Program::running() const {
    return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::waitExit(Ms timeout) {
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

void Program::terminate() {
    if (!running()) return;
    ::TerminateProcess(process_.get(), 0xDEAD);
    ::WaitForSingleObject(process_.get(), 5000);
}

std::vector<HWND> Program::topLevelWindows() const {
    std::vector<HWND> windows;
    EnumState st{pid_, &windows};
    ::EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&st));
    return windows;
}

HWND Program::waitMainWindow(Ms timeout) {
    if (main_ && ::IsWindow(main_)) return main_;
    main_ = nullptr;
    controls_ = {};
    WaitUntil(
        [&] {
            for (HWND w : topLevelWindows()) {
                RECT r{};
                ::GetWindowRect(w, &r);
                if (r.right - r.left == ScaledPixels(kMainWidth, dpi_) &&
                    r.bottom - r.top == ScaledPixels(kMainHeight, dpi_)) {
                    main_ = w;
                    return true;
                }
            }
            return !running();
        },
        timeout);
    return main_;
}

HWND Program::waitReady(Ms timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    auto left = [&] {
        return std::max(Ms{0}, std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()));
    };
    HWND main = waitMainWindow(timeout);
    if (!main) return nullptr;
    if (ready_) return main;
    if (!WaitUntil([&] { return ChildrenOf(main).size() >= kControlPlaces.size() || !running(); }, left()) ||
        !running())
        return nullptr;
    ready_ = WaitUntil([&] { return sync() || !running(); }, left()) && running();
    return ready_ ? main : nullptr;
}

HWND Program::mainWindow() {
    if (ready_ && main_ && ::IsWindow(main_)) return main_;
    HWND w = waitReady();
    if (!w) {
        if (!running()) throw DriverError("the program ended before its main window was ready");
        throw DriverError(main_ ? "the main window's controls or message loop did not get ready"
                                : "no 282 x 78 main window appeared");
    }
    return w;
}

HWND Program::owner() {
    return ::GetWindow(mainWindow(), GW_OWNER);
}

std::vector<HWND> Program::children() {
    return ChildrenOf(mainWindow());
}

HWND Program::findControl(Control c) {
    HWND& known = controls_[static_cast<size_t>(c)];
    if (known && ::IsWindow(known)) return known;
    known = main_ && ::IsWindow(main_) ? ControlOf(main_, c, dpi_) : nullptr;
    return known;
}

HWND Program::control(Control c) {
    mainWindow();
    return findControl(c);
}

// Posted messages are handled in the order they were posted, while sent ones overtake
// them, so a sent WM_NULL proves nothing. Instead the rig clears the modified flag of an
// edit box, posts a message that sets it and polls until it reads set: then everything
// posted before has been handled. The box used is one of the time fields that the caller
// is not acting on; the program never writes their text on its own (a written text
// would clear the flag).
bool Program::sync(Control busy) {
    Control marker = busy == Control::编辑框_秒 ? Control::编辑框_分 : Control::编辑框_秒;
    HWND box = findControl(marker);
    if (!box) return false;
    if (!Send(box, EM_SETMODIFY, FALSE, 0)) return false;
    if (!::PostMessageW(box, EM_SETMODIFY, TRUE, 0)) return false;
    bool handled = false;
    WaitUntil([&] {
        auto modified = Send(box, EM_GETMODIFY, 0, 0);
        if (!modified) return true;  // the program is gone or hangs
        handled = *modified != 0;
        return handled;
    });
    return handled;
}

std::optional<std::string> Program::text(Control c) {
    HWND w = control(c);
    if (!w) return std::nullopt;
    return ReadText(w);
}

bool Program::setText(Control c, std::string_view gbk) {
    HWND w = control(c);
    return w && WriteText(w, gbk);
}

bool Program::type(Control c, std::string_view gbk) {
    HWND w = control(c);
    if (!w) return false;
    auto len = Send(w, WM_GETTEXTLENGTH, 0, 0);
    if (!len || !Send(w, EM_SETSEL, *len, *len)) return false;
    for (wchar_t ch : FromGbk(gbk))
        if (!::PostMessageW(w, WM_CHAR, ch, 1)) return false;
    return sync(c);
}

bool Program::clear(Control c) {
    HWND w = control(c);
    if (!w || !Send(w, EM_SETSEL, 0, -1)) return false;
    if (!::PostMessageW(w, WM_CHAR, VK_BACK, 1)) return false;
    return sync(c);
}

bool Program::typeOver(Control c, std::string_view gbk) {
    HWND w = control(c);
    if (!w || !Send(w, EM_SETSEL, 0, -1)) return false;
    for (wchar_t ch : FromGbk(gbk))
        if (!::PostMessageW(w, WM_CHAR, ch, 1)) return false;
    return sync(c);
}

bool Program::click(Control c) {
    HWND w = control(c);
    if (!w) return false;
    const LPARAM at = MAKELPARAM(15, 15);
    if (!::PostMessageW(w, WM_MOUSEMOVE, 0, at) || !::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at) ||
        !::PostMessageW(w, WM_LBUTTONUP, 0, at))
        return false;
    return sync(c);
}

bool Program::trayEvent(UINT mouseMessage) {
    if (!::PostMessageW(mainWindow(), kTrayCallbackMessage, kTrayIconId, mouseMessage)) return false;
    return sync();
}

HWND Program::waitMessageBox(Ms timeout) {
    // A box counts once it is shown: then its controls exist and its modal loop runs.
    HWND box = nullptr;
    WaitUntil(
        [&] {
            box = FindMessageBox(pid_);
            return (box && ::IsWindowVisible(box)) || !running();
        },
        timeout);
    return box && ::IsWindowVisible(box) ? box : nullptr;
}

}  // namespace kelvaro::e2e
