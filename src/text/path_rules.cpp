#include "text/path_rules.h"

namespace kelvaro {

PathParts SplitPath(std::wstring_view path) {
    const std::size_t at = path.rfind(L'\\');
    if (at == std::wstring_view::npos) return {std::wstring(), std::wstring(path)};
    return {std::wstring(path.substr(0, at)), std::wstring(path.substr(at + 1))};
}

std::wstring JoinPath(std::wstring_view directory, std::wstring_view name) {
    std::wstring out(directory);
    out += L'\\';
    out += name;
    return out;
}

}  // namespace kelvaro
