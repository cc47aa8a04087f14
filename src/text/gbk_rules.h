// Byte helpers for code-page-936 (GBK) texts, and the program's one folding of ASCII case. A
// byte from 0x81 to 0xFE begins a double-byte character with the byte after it, and that second
// byte may be a backslash or an ASCII letter, so these helpers scan from the start and step
// over whole characters (but for the ones that say they are for UTF-8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

// Gives whether the byte begins a double-byte character in code page 936 (0x81..0xFE).
bool IsGbkLeadByte(char c);

// Gives whether the byte is a blank: tab, LF, VT, FF, CR or space. No GBK trail byte (0x40
// and above) and no byte of a UTF-8 sequence (0x80 and above) is one.
bool IsBlank(char c);

// Gives whether the text holds nothing but blanks and full-width spaces (A1A1), also when it
// is empty.
bool IsBlankText(std::string_view text);

// Gives the position of the last backslash that is a character of its own, or npos.
std::size_t FindLastBackslash(std::string_view text);

// A text split at its last backslash, which belongs to neither part.
struct SplitText {
    std::string before;
    std::string after;
};

// Gives the text split at its last backslash (none: before is empty, after the whole text).
SplitText SplitAtLastBackslash(std::string_view text);

// Gives whether two texts are equal ignoring ASCII case in single-byte characters only.
bool EqualsIgnoreCaseGbk(std::string_view a, std::string_view b);

// Gives whether two texts are equal ignoring the case of every byte that is an ASCII letter: for
// UTF-8, whose every byte of a longer sequence is 0x80 or above.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Gives the first n bytes of the text (the whole text when it is shorter).
std::string CutToBytes(std::string_view text, std::size_t n);

}  // namespace kelvaro
