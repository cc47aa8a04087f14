// What the in-process window tests share: a message pump with a time limit, a recorder of the
// main window's events and a main window that reports to one, and private temporary folders;
// with the file and text helpers the e2e driver shares (tests/support/test_files.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"
#include "ui/form.h"
#include "ui/main_window.h"

namespace kelvaro::wintest {

// Dispatches this thread's messages until done() gives true or ms milliseconds have passed.
// Gives whether done() became true. WM_QUIT (posted when a main window is destroyed) is dropped.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);

// Dispatches this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);

// The state a window shows: minimized, maximized or else normal.
enum class Shown { Normal, Minimized, Maximized };
Shown ShownState(HWND window);

// One text-changed event as the handler saw it.
struct TextEvent {
    ui::Control field;
    std::string text;  // the field's text read inside the handler
    DWORD thread;      // the thread the handler ran on
};

// The main window's events, recorded. Hooks run inside the handlers, after recording.
class RecordingEvents : public ui::MainWindowEvents {
public:
    ui::MainWindow* window = nullptr;  // read inside OnTextChanged when set

    int created = 0;
    std::vector<TextEvent> texts;
    std::vector<ui::Control> clicks;
    int ticks = 0;
    int resumes = 0;  // OnResumed

    std::function<void(ui::Control)> onTextChanged;
    std::function<void()> onTick;

    void Clear() {
        texts.clear();
        clicks.clear();
        ticks = 0;
        resumes = 0;
    }
    std::vector<std::string> TextsOf(ui::Control field) const;

    bool OnCreated() override {
        ++created;
        return true;
    }
    void OnTextChanged(ui::Control field) override;
    void OnClicked(ui::Control button) override { clicks.push_back(button); }
    void OnTick() override;
    void OnTrayEvent(int32_t) override {}
    void OnShown() override {}
    void OnActivated() override {}
    void OnGotFocus() override {}
    void OnTaskbarCreated() override {}
    void OnSuspending() override {}
    void OnResumed() override { ++resumes; }
    void OnSessionEnding(bool) override {}
    void OnDestroying() override {}
};

// The module of the test program, which carries the program's resources.
HINSTANCE Module();

// A main window made in this process, with a recorder of its events; its edit boxes named
// through `names` (the system's annotation service unless a test gives a stand-in).
struct TestWindow {
    explicit TestWindow(win::ComPtr<IAccPropServices> names = ui::OpenAnnotationService()) {
        events.window = &window;
        created = window.Create(Module(), events, std::move(names)) == ui::CreateResult::Running;
    }
    RecordingEvents events;  // outlives the window, which reports its destruction
    ui::MainWindow window;
    bool created = false;
};

// The child window of parent whose window rectangle starts at (left, top) in parent's client
// coordinates, or null.
HWND ChildAt(HWND parent, int left, int top);

// The form's row of a control.
const ui::ControlSpec& FormSpec(ui::Control control);

// The window of a control of the form, found at the control's place.
HWND ControlWindow(const ui::MainWindow& window, ui::Control control);

// Sends (or posts, then dispatches) WM_CHAR for each character, as typing does.
void Type(HWND edit, std::wstring_view chars, bool post = false);

using testsupport::FromGbk;
using testsupport::ToGbk;

// A folder of its own under the temporary folder (named after the process id and a tag),
// removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(std::wstring_view tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::string GbkPath() const { return ToGbk(path_); }
    std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

private:
    std::wstring path_;
};

using testsupport::FileIsThere;
using testsupport::RemoveTree;
using testsupport::WriteFileBytes;

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::wstring& path) {
    return testsupport::ReadFileBytes(path).value_or(std::string());
}

}  // namespace kelvaro::wintest
