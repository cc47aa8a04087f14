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

// A path too long for the text it is shown in keeps its start and its file name.
TEST(ShortenPath, KeepsTheStartAndTheFileNameAroundAnEllipsis) {
    const struct {
        const char* name;
        std::wstring path;
        std::size_t limit;
        std::wstring shown;
    } cases[] = {
        {"fits", L"C:\\Tools\\Kelvaro.ini", 30, L"C:\\Tools\\Kelvaro.ini"},
        {"just fits", L"C:\\Tools\\Kelvaro.ini", 20, L"C:\\Tools\\Kelvaro.ini"},
        {"one unit too long", L"C:\\Tools\\Kelvaro.ini", 19, L"C:\\Too\u2026\\Kelvaro.ini"},
        {"the folders go first", L"C:\\a\\b\\c\\d\\Kelvaro.ini", 17, L"C:\\a\u2026\\Kelvaro.ini"},
        {"room for the file name alone", L"C:\\Tools\\Kelvaro.ini", 13, L"\u2026\\Kelvaro.ini"},
        {"a file name longer than the limit keeps its end", L"C:\\Tools\\Kelvaro.ini", 6, L"\u2026o.ini"},
        {"a pair of surrogates before the ellipsis", L"C:\\\xD83D\xDE00\xD83D\xDE00\\K.ini", 12,
         L"C:\\\xD83D\xDE00\u2026\\K.ini"},
        {"a pair of surrogates is never cut at the start", L"C:\\\xD83D\xDE00\xD83D\xDE00\\K.ini", 11,
         L"C:\\\u2026\\K.ini"},
        {"a pair of surrogates is never cut at the end", L"x\xD83D\xDE00" L"ab", 4, L"x\u2026" L"ab"},
        {"no room", L"C:\\K.ini", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring shown = ShortenPath(c.path, c.limit);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.limit);
    }
}

}  // namespace
}  // namespace kelvaro
