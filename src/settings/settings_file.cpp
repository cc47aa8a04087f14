#include "settings/settings_file.h"

#include <windows.h>

#include <optional>

#include "settings/ini_rules.h"
#include "text/codepage.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

// A settings file holds four short lines; one far larger than this is not the program's and
// is neither read nor replaced.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;

// The file's bytes: empty when there is no file, nullopt when there is one that cannot be
// read whole.
struct FileText {
    bool exists = false;
    std::string bytes;
};

std::optional<FileText> ReadWholeFile(const std::wstring& path) {
    win::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileText{};
        return std::nullopt;  // a directory of that name, no right to read, ...
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > kLargestFile)
        return std::nullopt;
    FileText text{true, std::string(static_cast<size_t>(size.QuadPart), '\0')};
    size_t got = 0;
    while (got < text.bytes.size()) {  // never more than the size the file had when opened
        DWORD n = 0;
        if (!::ReadFile(file.get(), text.bytes.data() + got, static_cast<DWORD>(text.bytes.size() - got), &n,
                        nullptr))
            return std::nullopt;
        if (n == 0) break;  // it shrank meanwhile
        got += n;
    }
    text.bytes.resize(got);
    return text;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return ::FlushFileBuffers(file) != FALSE;
}

// Puts the bytes in place of the file: written to a new file beside it first, which then
// takes the file's place in one step, so that the file is either the old one or the new one.
void ReplaceWholeFile(const std::wstring& path, bool exists, std::string_view bytes) {
    const std::wstring directory = SplitPath(path).directory;
    wchar_t temp[MAX_PATH] = {};
    if (directory.size() + 14 >= MAX_PATH || !::GetTempFileNameW(directory.c_str(), L"kel", 0, temp)) return;
    bool written = false;
    {
        win::ScopedFileHandle file(
            ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file && WriteAll(file.get(), bytes);
    }
    // A hidden or system file stays so (ReplaceFileW keeps that on Windows, not under Wine).
    const DWORD old = exists ? ::GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES;
    const DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (written && kept) ::SetFileAttributesW(temp, kept);
    const bool placed =
        written && (exists ? ::ReplaceFileW(path.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                            nullptr) != FALSE
                           : ::MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                                 FALSE);
    if (!placed) ::DeleteFileW(temp);
}

}  // namespace

bool FileExists(std::wstring_view path) {
    if (path.empty() || path[0] == L'\0') return false;
    const std::wstring terminated(path);
    WIN32_FIND_DATAW found{};
    win::ScopedFind search(::FindFirstFileW(terminated.c_str(), &found));
    if (!search) return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring SettingsFilePath(std::wstring_view runDirectory) {
    return std::wstring(runDirectory) + ToUtf16(texts::kSettingsFileName);
}

bool SettingsFileExists(std::wstring_view runDirectory) { return FileExists(SettingsFilePath(runDirectory)); }

std::string ReadSetting(std::wstring_view runDirectory, std::string_view key) {
    const std::optional<FileText> file = ReadWholeFile(SettingsFilePath(runDirectory));
    if (!file) return {};
    return ReadIniValue(file->bytes, texts::kSection, key);
}

void WriteSettings(std::wstring_view runDirectory, const std::vector<Setting>& settings) {
    const std::wstring path = SettingsFilePath(runDirectory);
    const std::optional<FileText> file = ReadWholeFile(path);
    if (!file) return;  // replacing what cannot be read would lose it
    std::string bytes = file->bytes;
    for (const auto& [key, text] : settings) bytes = WriteIniValue(bytes, texts::kSection, key, text);
    if (file->exists && bytes == file->bytes) return;  // nothing changes
    ReplaceWholeFile(path, file->exists, bytes);
}

void WriteSetting(std::wstring_view runDirectory, std::string_view key, std::string_view text) {
    WriteSettings(runDirectory, {Setting(key, text)});
}

}  // namespace kelvaro
