// One of two processes that save the same settings file at once, as two instances of the
// program (one in each user's session) do when both hear the suspend broadcast:
//   win_save_race_helper FOLDER TAG COUNT
// saves COUNT keys TAG0 .. TAG<COUNT-1> of section 配置 in FOLDER's Kelvaro.ini, each in a save
// of its own holding its number, then tries held saves again until none is kept. Exit code 0
// when nothing was kept at the end, 2 when a save was still held after 30 s, 1 on bad arguments.
#include <windows.h>

#include <cwchar>
#include <string>

#include "settings/settings_file.h"
#include "text/codepage.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 1;
    const std::string tag = kelvaro::FromUtf16(argv[2]);
    const int count = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    kelvaro::SettingsFile settings(argv[1]);
    for (int i = 0; i < count; ++i) settings.Save(tag + std::to_string(i), std::to_string(i));
    const ULONGLONG until = ::GetTickCount64() + 30'000;
    while (settings.HasHeldSave() && ::GetTickCount64() < until) {
        settings.RetryHeld();
        ::Sleep(10);
    }
    return settings.HasHeldSave() ? 2 : 0;
}
