#include "app/homepage_button.h"

#include <windows.h>
#include <shellapi.h>

#include "text/codepage.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "ui/guide_rules.h"

namespace kelvaro {

void OpenHomepage(const char* homepage, const std::wstring& runDirectory) {
    if (homepage && homepage[0] != '\0') {
        ::ShellExecuteW(nullptr, L"open", ToUtf16(homepage).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    for (const ui::Guide guide : ui::GuideOrder(::GetUserDefaultUILanguage())) {
        const char* name = guide == ui::Guide::Chinese ? texts::kGuideChinese : texts::kGuideEnglish;
        const std::wstring path = JoinPath(runDirectory, ToUtf16(name));
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, runDirectory.c_str(), SW_SHOWNORMAL);
        return;
    }
}

}  // namespace kelvaro
