#include "app/autostart.h"

#include <string>

#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "win/scoped.h"

namespace kelvaro {

void WriteAutostartValue(const AppContext& app) {
    const SplitText keyAndName = SplitAtLastBackslash(texts::kAutostartPath);
    const std::wstring key = ToUtf16(keyAndName.before);
    const std::wstring name = ToUtf16(keyAndName.after);
    const std::wstring data = L"\"" + JoinPath(app.runDirectory, app.executableName) + L"\"";

    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_WRITE, &opened) != ERROR_SUCCESS &&
        ::RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &opened) != ERROR_SUCCESS)
        return;  // no right to write there: the value is simply not written
    win::ScopedRegKey run(opened);
    ::RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

}  // namespace kelvaro
