// Conversions between the program's GBK byte texts and UTF-16, at the system boundary.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The program-wide code page of its byte texts: GBK, whatever the system's ANSI code page is.
inline constexpr unsigned kTextCodePage = 936;

// GBK bytes to UTF-16 (MultiByteToWideChar with code page 936); empty in, empty out.
std::wstring ToUtf16(std::string_view gbk);

// UTF-16 to GBK bytes (WideCharToMultiByte with code page 936, no default character).
std::string FromUtf16(std::wstring_view text);

}  // namespace kelvaro
