// The homepage button opens the maker's page with the system's handler for https addresses.
// The test points that handler at url_logger.exe, so no browser is ever started.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "e2e_support.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kHttpsOpen[] = L"Software\\Classes\\https\\shell\\open\\command";

std::wstring FolderOfThisExe() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

// Sets the default value of the https open command for the test's lifetime, then puts
// back what was there.
class HttpsHandler {
public:
    explicit HttpsHandler(const std::wstring& command) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHttpsOpen, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        wchar_t old[1024] = {};
        DWORD size = sizeof old - sizeof(wchar_t);
        hadValue_ = ::RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                    ERROR_SUCCESS;
        old_ = old;
        set_ = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        ::RegCloseKey(key);
    }
    ~HttpsHandler() {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHttpsOpen, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        if (hadValue_)
            ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                             static_cast<DWORD>((old_.size() + 1) * sizeof(wchar_t)));
        else
            ::RegDeleteValueW(key, nullptr);
        ::RegCloseKey(key);
    }
    bool set() const { return set_; }

private:
    bool set_ = false;
    bool hadValue_ = false;
    std::wstring old_;
};

using Homepage = ProgramTest;

TEST_F(Homepage, ButtonOpensTheHomepageAndChangesNothingElse) {
    const std::wstring log = PrepareRunDirectory(L"homepage-log") + L"opened.txt";
    HttpsHandler handler(L"\"" + FolderOfThisExe() + L"url_logger.exe\" \"" + log + L"\" \"%1\"");
    ASSERT_TRUE(handler.set());

    Program& p = Start();
    HWND main = p.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
    const std::string before = *p.text(Control::当前);

    ASSERT_TRUE(p.click(Control::HomepageButton));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(log).value_or("").find('\n') != std::string::npos; }, 10s))
        << "the address was not handed to the system's https handler";
    EXPECT_EQ(*ReadFileBytes(log), std::string(KELVARO_HOMEPAGE) + "\n");

    // Opening the page is all the button does: the window stays as it was.
    ASSERT_TRUE(p.sync());
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_EQ(FindMessageBox(p.pid()), nullptr);
    EXPECT_FALSE(FileExists(p.settingsPath())) << "the click changed a setting";
    EXPECT_EQ(*p.text(Control::当前), before);
}

}  // namespace
}  // namespace kelvaro::e2e
