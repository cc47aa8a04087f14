#include "settings/settings_file.h"

#include <windows.h>

#include <vector>

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

constexpr DWORD kValueBufferBytes = 10240;

}  // namespace

bool FileExists(std::string_view gbkPath) {
    const std::wstring path = ToUtf16(gbkPath);
    if (path.empty() || path[0] == L'\0') return false;
    WIN32_FIND_DATAW found{};
    win::ScopedFind search(::FindFirstFileW(path.c_str(), &found));
    if (!search) return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string SettingsFilePath(std::string_view runDirectory) {
    return std::string(runDirectory) + texts::kSettingsFileName;
}

bool SettingsFileExists(std::string_view runDirectory) { return FileExists(SettingsFilePath(runDirectory)); }

std::string ReadSetting(std::string_view runDirectory, std::string_view key) {
    const std::string path = SettingsFilePath(runDirectory);
    const std::string keyText(key);
    std::vector<char> buffer(kValueBufferBytes, '\0');
    const DWORD n = ::GetPrivateProfileStringA(texts::kSection, keyText.c_str(), "", buffer.data(),
                                               kValueBufferBytes, path.c_str());
    return std::string(buffer.data(), n < kValueBufferBytes ? n : 0);
}

void WriteSetting(std::string_view runDirectory, std::string_view key, std::string_view text) {
    const std::string path = SettingsFilePath(runDirectory);
    const std::string keyText(key);
    const std::string value(text);  // never null: an empty value keeps the key
    ::WritePrivateProfileStringA(texts::kSection, keyText.c_str(), value.c_str(), path.c_str());
}

void LoadSettings(AppContext& app) {
    struct Step {
        const char* key;
        ui::Control field;
    };
    static const Step kSteps[] = {
        {texts::kKeyHour, ui::Control::编辑框_时},
        {texts::kKeyMinute, ui::Control::编辑框_分},
        {texts::kKeySecond, ui::Control::编辑框_秒},
        {texts::kKeyTarget, ui::Control::目标音量},
    };
    for (const Step& step : kSteps)
        app.window.SetText(step.field, ReadSetting(app.runDirectory, step.key));  // handler saves it back
}

}  // namespace kelvaro
