#include "settings/file_save_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvaro {
namespace {

constexpr std::wstring_view kPrefix = L"Global\\";

// Every instance that keeps a file meets under one name, a valid kernel object name in the
// namespace all sessions share: no backslash after the prefix and one short length, also for
// the longest paths; files that differ get names that differ.
TEST(SaveLockName, IsOneValidGlobalNamePerFile) {
    const std::wstring longPath = L"\\\\?\\C:\\" + std::wstring(32000, L'a') + L"\\Kelvaro.ini";
    const std::wstring paths[] = {
        L"C:\\TOOLS\\KELVARO.INI",
        L"C:\\TOOLS\\KELVARO.INI.NEW",
        L"D:\\TOOLS\\KELVARO.INI",
        L"C:\\TOOLT\\KELVARO.INI",         // one letter apart
        L"C:\\\u914D\u7F6E\\KELVARO.INI",  // 配置
        L"C:\\\u914D\u7F6F\\KELVARO.INI",  // one unit apart
        L"C:\\A\\KELVARO.INI",
        L"C:\\\u0141\\KELVARO.INI",  // the low byte of A, another high byte
        L"\\\\SERVER\\SHARE\\KELVARO.INI",
        L"",
        longPath,
    };
    std::set<std::wstring> names;
    std::size_t length = 0;
    for (const std::wstring& path : paths) {
        const std::wstring name = SaveLockName(path);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(name, SaveLockName(path)) << "the same path gives the same name";
        ASSERT_EQ(name.substr(0, kPrefix.size()), kPrefix);
        EXPECT_EQ(name.find(L'\\', kPrefix.size()), std::wstring::npos) << "a backslash after the namespace";
        EXPECT_LT(name.size(), 260u);
        if (length == 0) length = name.size();
        EXPECT_EQ(name.size(), length) << "one length whatever the path";
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(paths)) << "two files share a name";
}

}  // namespace
}  // namespace kelvaro
