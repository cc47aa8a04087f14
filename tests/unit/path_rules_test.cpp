#include "text/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

TEST(SplitPath, CutsAtTheLastBackslash) {
    const struct {
        std::wstring path;
        std::wstring directory;
        std::wstring name;
    } cases[] = {
        {L"C:\\Program Files\\Kelvaro\\Kelvaro.exe", L"C:\\Program Files\\Kelvaro", L"Kelvaro.exe"},
        {L"C:\\Kelvaro.exe", L"C:", L"Kelvaro.exe"},
        {L"Kelvaro.exe", L"", L"Kelvaro.exe"},
        {L"", L"", L""},
        {L"C:\\dir\\", L"C:\\dir", L""},
        // Characters outside code page 936 and of it, as the system gives them.
        {L"C:\\kelvaro-e2e\\probe-Bj\u00F6rn\\Kelvaro.exe", L"C:\\kelvaro-e2e\\probe-Bj\u00F6rn", L"Kelvaro.exe"},
        {L"C:\\\u914D\u7F6E\\\u6615.exe", L"C:\\\u914D\u7F6E", L"\u6615.exe"},
        {L"\\\\server\\share\\K.exe", L"\\\\server\\share", L"K.exe"},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.name, c.name);
        if (c.path.find(L'\\') != std::wstring::npos) EXPECT_EQ(JoinPath(parts.directory, parts.name), c.path);
    }
}

}  // namespace
}  // namespace kelvaro
