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

std::wstring ShortenPath(std::wstring_view path, std::size_t limit) {
    if (path.size() <= limit) return std::wstring(path);
    if (limit == 0) return {};
    const auto isLow = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    const auto isHigh = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const std::size_t room = limit - 1;  // beside the ellipsis
    const std::size_t lastPart = path.rfind(L'\\');
    std::wstring_view tail = lastPart == std::wstring_view::npos ? path : path.substr(lastPart);
    if (tail.size() > room) {
        tail = tail.substr(tail.size() - room);
        if (!tail.empty() && isLow(tail.front())) tail.remove_prefix(1);  // half a pair
    }
    std::size_t head = room - tail.size();
    if (head > 0 && isHigh(path[head - 1])) --head;  // half a pair
    std::wstring out(path.substr(0, head));
    out += L'\u2026';
    out += tail;
    return out;
}

}  // namespace kelvaro
