// One of two processes that save the same settings file at once, as two instances of the
// program (one in each user's session) do when both hear the suspend broadcast:
//   win_save_race_helper FOLDER TAG COUNT
// saves COUNT keys TAG0 .. TAG<COUNT-1> of section 配置 in FOLDER's Kelvaro.ini, each in a save
// of its own holding its number, then tries held saves again until the file holds every value
// it saved. Exit code 0 when it does, 2 when it still did not after 30 s, 1 on bad arguments.
#include <windows.h>

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"
#include "text/codepage.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 1;
    const std::wstring folder = argv[1];
    const std::string tag = kelvaro::FromUtf16(argv[2]);
    const int count = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    std::vector<std::string> keys, values;
    for (int i = 0; i < count; ++i) {
        keys.push_back(tag + std::to_string(i));
        values.push_back(std::to_string(i));
    }
    kelvaro::SettingsFile settings(folder);
    for (int i = 0; i < count; ++i) settings.Save(keys[i], values[i]);

    // Read by a settings file of its own: a read that finds the file held must not touch what
    // the saving one keeps.
    const std::vector<std::string_view> asked(keys.begin(), keys.end());
    const auto landed = [&] {
        const kelvaro::SettingsRead read = kelvaro::SettingsFile(folder).Read(asked);
        return read.read && read.values == values;
    };
    const ULONGLONG until = ::GetTickCount64() + 30'000;
    while (!landed()) {
        if (::GetTickCount64() >= until) return 2;
        settings.RetryHeld();
        ::Sleep(10);
    }
    return 0;
}
