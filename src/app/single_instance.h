// One instance per logon session: a named event marks the running instance.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"

namespace kelvaro {

// Optional parameters: std::nullopt is "omitted", distinct from false, 0 or an empty text.
struct SingleInstanceOptions {
    std::optional<bool> showMessage;
    std::string* messageText = nullptr;  // by reference; omitted when null
    std::optional<uint32_t> messageStyle;
    std::optional<bool> activate;
    void (*routine)() = nullptr;
};

// Returns only when no other instance holds the event; otherwise tells the user, brings the
// running instance's visible window forward and ends the program through app.exitProgram.
void EnsureSingleInstance(AppContext& app, std::string& eventName, const SingleInstanceOptions& options);

// MD5 of the bytes as hex (lower case unless upperCase; the middle 16 digits if sixteen), or
// empty when hashing fails.
std::string HashTextMd5(std::string_view bytes, std::optional<bool> upperCase = std::nullopt,
                        std::optional<bool> sixteen = std::nullopt);

void CallRoutine(void (*routine)());

// A visible top-level window of the process with that exe name: the window, 0 when none,
// reinterpret_cast<HWND>(-1) when no such process runs.
HWND FindMainWindowOfExe(std::string_view exeName);
DWORD FindProcessByExeName(std::string_view exeName, std::optional<bool> caseSensitive = std::nullopt);
HWND FindProcessWindow(DWORD processId, std::optional<std::string_view> caption = std::nullopt,
                       std::optional<std::string_view> className = std::nullopt,
                       std::optional<int32_t> timeoutMs = std::nullopt,
                       std::optional<bool> visibleOnly = std::nullopt);
std::string WindowClassName(HWND window);
std::string WindowCaption(HWND window);
void ShowNotTopmost(HWND window, bool topmost);
HWND ForceActivate(HWND window);

}  // namespace kelvaro
