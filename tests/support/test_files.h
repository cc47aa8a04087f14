// What the in-process tests (tests/win) and the e2e driver and tests (tests/e2e) both do with
// files and texts: a file's bytes read and written whole, whether a name is there, what a folder
// holds, a file held as another program holds it, a folder emptied or removed, and code page
// 936 conversions that do not depend on the system's ANSI code page.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/scoped.h"

namespace kelvaro::testsupport {

// The whole file as bytes, opened with every sharing mode (as a scanner opens it, so a read
// never keeps the program from the file); nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// Makes the file anew with the bytes; false when it cannot be made or written (GetLastError
// says why).
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);

// Whether a file or folder bears the name.
bool FileIsThere(const std::wstring& path);

// The names in a folder (with or without its final backslash), "." and ".." left out, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

// The file opened for reading as another program (a scanner, a backup) holds it: with the
// sharing given (0: none), so that a write, or also a read, of it is refused meanwhile.
win::ScopedFileHandle HoldFile(const std::wstring& path, DWORD share);

// A file that could not be deleted, and the system's error.
struct NotDeleted {
    std::wstring path;
    DWORD error = 0;
};

// Deletes everything in the folder, read-only files too, and keeps the folder. Gives the first
// file that could not be deleted (the rest is tried all the same), or nothing.
std::optional<NotDeleted> EmptyFolder(const std::wstring& folder);

// Deletes the file, or the folder with everything in it, as far as it can.
void RemoveTree(const std::wstring& path);

// UTF-16 to code page 936 bytes and back, whatever the system's ANSI code page is.
std::string ToGbk(std::wstring_view text);
std::wstring FromGbk(std::string_view gbk);

}  // namespace kelvaro::testsupport
