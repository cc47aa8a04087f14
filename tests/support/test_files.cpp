/*
 * Reads, writes, lists, holds and deletes files through Win32 calls, and converts text to and from
 * code page 936. Both ways of deleting run through one recursive routine, which walks the finished
 * list of a folder's names rather than a search still open on it. They differ in whether the top
 * folder stays and whether the first failure reaches the caller.
 */
#include "test_files.h"

#include <algorithm>

namespace kelvaro::testsupport {

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    win::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    // ReadFile succeeds with 0 bytes at the end of the file: 5000 bytes come as 4096, 904, then 0.
    // An empty file gives an empty string, not nullopt.
    DWORD got = 0;
    while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    // CREATE_ALWAYS empties an existing file at once, so a write that fails later has already lost
    // the old contents.
    win::ScopedFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    if (written != bytes.size()) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool FileIsThere(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    // "C:\" becomes "C:\*" and "C:\a" becomes "C:\a\*".
    const bool ends = !folder.empty() && folder.back() == L'\\';
    WIN32_FIND_DATAW found;
    win::ScopedFind search(::FindFirstFileW((folder + (ends ? L"*" : L"\\*")).c_str(), &found));
    // A missing folder gives the same empty list as one that can't be searched.
    if (!search) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

// The hold lasts as long as the returned handle stays open.
win::ScopedFileHandle HoldFile(const std::wstring& path, DWORD share) {
    return win::ScopedFileHandle(
        ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

namespace {

// Deletes the file, or the folder after everything in it; keeps the first file that could not
// be deleted in `first` (a folder left because of it, or in use, is left without a word).
void Delete(const std::wstring& path, bool keepFolder, std::optional<NotDeleted>& first) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A path that is already gone counts as deleted, not as a failure.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::DeleteFileW(path.c_str()) && !first) first = NotDeleted{path, ::GetLastError()};
        return;
    }
    // Contents go first because RemoveDirectoryW takes only an empty folder; subfolders are never
    // kept, even when the top one is.
    for (const std::wstring& name : NamesIn(path)) Delete(path + L"\\" + name, false, first);
    if (!keepFolder) ::RemoveDirectoryW(path.c_str());
}

}  // namespace

std::optional<NotDeleted> EmptyFolder(const std::wstring& folder) {
    std::optional<NotDeleted> first;
    Delete(folder, true, first);
    return first;
}

void RemoveTree(const std::wstring& path) {
    std::optional<NotDeleted> ignored;
    Delete(path, false, ignored);
}

std::string ToGbk(std::wstring_view text) {
    if (text.empty()) return {};
    // The first call only measures. With an explicit length no terminator is counted, so n is
    // exactly the string's size.
    const int n = ::WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    const int n = ::MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
    return out;
}

}  // namespace kelvaro::testsupport
