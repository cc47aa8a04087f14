// Splitting the exe's UTF-16 path into its folder and its file name.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// A path cut at its last backslash, which belongs to neither part.
struct PathParts {
    std::wstring directory;  // never ends in that backslash ("C:\Kelvaro.exe" gives "C:")
    std::wstring name;       // the whole path when it has no backslash
};

PathParts SplitPath(std::wstring_view path);

// The directory and the name joined with one backslash.
std::wstring JoinPath(std::wstring_view directory, std::wstring_view name);

}  // namespace kelvaro
