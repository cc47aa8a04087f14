#include "text/codepage.h"

#include <windows.h>

namespace kelvaro {

std::wstring ToUtf16(std::string_view gbk) {
    if (gbk.empty()) return {};
    const int n = ::MultiByteToWideChar(kTextCodePage, 0, gbk.data(), static_cast<int>(gbk.size()),
                                        nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(kTextCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
    return out;
}

std::string FromUtf16(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(kTextCodePage, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

}  // namespace kelvaro
