// The settings file's text: an INI file, read and changed the way the system's private-profile
// functions read and change one, without the file itself. The text is GBK bytes or UTF-8 (what
// a file stored as UTF-8 or UTF-16 is read as); the rules are the same for both.
//
// A line ends at LF, at CR LF or at a lone CR. A line whose first non-blank character is '['
// and that holds a ']' names a section (the text between '[' and the last ']', blanks around
// it ignored); a line starting with ';' is a comment; any other line with an '=' holds a key
// (the text before the first '=') and its value (the text after it), blanks around both
// ignored. A value enclosed in one pair of matching quotation marks (both ' or both ") is read
// without them. Section and key names match ignoring ASCII case; the bytes of other characters
// match as they are. Only the first section of a name is used, and in it the first line of a
// key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

// At most this many bytes of a value are read (the profile functions' 10,240-byte buffer
// less its terminating NUL).
inline constexpr std::size_t kIniValueLimit = 10239;

// What the bytes of the text are.
enum class IniBytes { Gbk, Utf8 };

// The key's value in the section, cut at kIniValueLimit bytes (a UTF-8 value whole: the caller
// cuts it once it is GBK); empty when the section or the key is missing.
std::string ReadIniValue(std::string_view file, std::string_view section, std::string_view key,
                         IniBytes form = IniBytes::Gbk);

// True when the file has a section of this name.
bool HasIniSection(std::string_view file, std::string_view section, IniBytes form = IniBytes::Gbk);
// True when the section has a line of the key (maybe with an empty value).
bool HasIniKey(std::string_view file, std::string_view section, std::string_view key, IniBytes form = IniBytes::Gbk);

// The file with key=value in the section: the key's line replaced where it stands, or the
// key added after the section's last non-blank line, or the section added at the file's end
// with the key. Every other byte of the file stays as it was; the lines written end in CRLF.
std::string WriteIniValue(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value, IniBytes form = IniBytes::Gbk);

}  // namespace kelvaro
