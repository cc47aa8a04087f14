// The help button: with an address configured for the build it opens that address with the
// system's handler for https addresses (tried on a build of the program with an address);
// without one (the default) it opens the user guide that ships beside the exe with the
// system's handler for text files. The test points both handlers at url_logger.exe, so no
// browser or editor is ever started.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kHomepage[] = KELVARO_HOMEPAGE;
constexpr bool kHomepageConfigured = kHomepage[0] != '\0';

constexpr wchar_t kClasses[] = L"Software\\Classes\\";
constexpr wchar_t kHttpsOpen[] = L"Software\\Classes\\https\\shell\\open\\command";
constexpr wchar_t kTextProgId[] = L"KelvaroE2eTextFile";

std::wstring FolderOfThisExe() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

std::string Utf8(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                              nullptr);
    return out;
}

// Sets the default value of a key of HKLM for the test's lifetime, then puts back what was
// there (or removes the value, and the key if the test made it).
class DefaultValue {
public:
    DefaultValue(const std::wstring& key, const std::wstring& value) : key_(key) {
        HKEY k = nullptr;
        DWORD disposition = 0;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k,
                              &disposition) != ERROR_SUCCESS)
            return;
        made_ = disposition == REG_CREATED_NEW_KEY;
        wchar_t old[1024] = {};
        DWORD size = sizeof old - sizeof(wchar_t);
        hadValue_ = ::RegQueryValueExW(k, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                    ERROR_SUCCESS;
        old_ = old;
        set_ = ::RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        ::RegCloseKey(k);
    }
    ~DefaultValue() {
        if (made_) {
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_.c_str());
            return;
        }
        HKEY k = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
        if (hadValue_)
            ::RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                             static_cast<DWORD>((old_.size() + 1) * sizeof(wchar_t)));
        else
            ::RegDeleteValueW(k, nullptr);
        ::RegCloseKey(k);
    }
    bool set() const { return set_; }

private:
    std::wstring key_;
    bool set_ = false;
    bool made_ = false;
    bool hadValue_ = false;
    std::wstring old_;
};

class Homepage : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        log_ = PrepareRunDirectory(L"homepage-log") + L"opened.txt";
        logger_ = L"\"" + FolderOfThisExe() + L"url_logger.exe\" \"" + log_ + L"\" \"%1\"";
    }
    std::optional<std::string> Logged() { return ReadFileBytes(log_); }

    // Clicks the button of a shown window and gives the first line logged within 10 s.
    std::optional<std::string> ClickAndWaitForTheLog(Program& p) {
        EXPECT_TRUE(p.click(Control::HomepageButton));
        if (!WaitUntil([&] { return Logged().value_or("").find('\n') != std::string::npos; }, 10s))
            return std::nullopt;
        return Logged();
    }

    // Opening is all the button does: the window stays as it was.
    void ExpectNothingElseChanged(Program& p, HWND main, const std::string& currentBefore) {
        ASSERT_TRUE(p.sync());
        EXPECT_TRUE(p.running());
        EXPECT_TRUE(::IsWindowVisible(main));
        EXPECT_FALSE(::IsIconic(main));
        EXPECT_EQ(FindMessageBox(p.pid()), nullptr);
        EXPECT_FALSE(FileIsThere(p.settingsPath())) << "the click changed a setting";
        EXPECT_EQ(*p.text(Control::当前), currentBefore);
    }

    std::wstring log_;
    std::wstring logger_;
};

TEST_F(Homepage, AConfiguredAddressOpensInTheBrowserAndNoGuide) {
    DefaultValue handler(kHttpsOpen, logger_);
    DefaultValue txt(std::wstring(kClasses) + L".txt", kTextProgId);
    DefaultValue open(std::wstring(kClasses) + kTextProgId + L"\\shell\\open\\command", logger_);
    ASSERT_TRUE(handler.set() && txt.set() && open.set());

    LaunchOptions o;
    o.exeSource = WindowsPathOfExe(KELVARO_WITH_HOMEPAGE_EXE);
    Program& p = Start(o);
    HWND main = p.mainWindow();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
    WriteFileBytes(p.runDirectory() + L"使用说明.txt", "guide\r\n");
    const std::string before = *p.text(Control::当前);
    const std::optional<std::string> logged = ClickAndWaitForTheLog(p);
    ASSERT_TRUE(logged) << "the address was not handed to the system's https handler";
    EXPECT_EQ(*logged, std::string(KELVARO_E2E_HOMEPAGE) + "\n");
    ExpectNothingElseChanged(p, main, before);
}

// Without an address the guide beside the exe is opened, by its full path: the one in the UI
// language of the user (the Chinese one under a Chinese locale, the English one otherwise), else
// the other; with neither there the click opens nothing. Run under either locale.
TEST_F(Homepage, WithoutAnAddressTheGuideBesideTheExeOpens) {
    if (kHomepageConfigured) GTEST_SKIP() << "this build names a homepage: " << kHomepage;
    DefaultValue txt(std::wstring(kClasses) + L".txt", kTextProgId);
    DefaultValue open(std::wstring(kClasses) + kTextProgId + L"\\shell\\open\\command", logger_);
    DefaultValue https(kHttpsOpen, logger_);  // an address opened by mistake would be logged too
    ASSERT_TRUE(txt.set() && open.set() && https.set());

    // The program runs in this test's locale, so its UI language is the one this process has.
    const bool chinese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
    const char* lang = std::getenv("LANG");
    ASSERT_EQ(chinese, lang && std::string(lang).rfind("zh", 0) == 0) << "the UI language does not follow LANG";
    const struct {
        const char* what;
        std::vector<const wchar_t*> guides;  // written beside the exe
        const wchar_t* opened;               // nullptr: nothing
    } cases[] = {
        {"both guides", {L"使用说明.txt", L"README.txt"}, chinese ? L"使用说明.txt" : L"README.txt"},
        {"only the English guide", {L"README.txt"}, L"README.txt"},
        {"only the Chinese guide", {L"使用说明.txt"}, L"使用说明.txt"},
        {"no guide", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(log_.c_str());
        Program& p = Start();
        HWND main = p.mainWindow();
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
        for (const wchar_t* guide : c.guides) WriteFileBytes(p.runDirectory() + guide, "guide\r\n");
        const std::string before = *p.text(Control::当前);

        if (c.opened) {
            const std::optional<std::string> logged = ClickAndWaitForTheLog(p);
            ASSERT_TRUE(logged) << "nothing was handed to the system's handler for text files";
            EXPECT_EQ(*logged, Utf8(p.runDirectory() + c.opened) + "\n");
        } else {
            ASSERT_TRUE(p.click(Control::HomepageButton));
            ASSERT_TRUE(p.sync());
            // A handler started by mistake would log within this time.
            EXPECT_FALSE(WaitUntil([&] { return Logged().has_value(); }, 1500ms)) << *Logged();
        }
        ExpectNothingElseChanged(p, main, before);
    }
}

}  // namespace
}  // namespace kelvaro::e2e
