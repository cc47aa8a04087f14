// Splitting the exe's UTF-16 path into its folder and its file name, and shortening a path to
// show it in a text of limited length.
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

// The path as it stands when it has at most `limit` code units; otherwise its start and its
// last part (the backslash and the file name) with an ellipsis (U+2026) between them, `limit`
// units in all, never cutting a surrogate pair. A last part too long for the limit keeps its end.
std::wstring ShortenPath(std::wstring_view path, std::size_t limit);

}  // namespace kelvaro
