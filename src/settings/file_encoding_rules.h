// How the settings file's bytes are stored: told by the byte-order mark it begins with.
//
// A file that begins with FF FE is UTF-16 little-endian (Notepad's "Unicode", which the system's
// profile functions read and write as Unicode), FE FF UTF-16 big-endian, EF BB BF UTF-8 with a
// mark (Notepad's "UTF-8 with BOM"). Any other file, also one without a mark that a user saved
// as UTF-8 or UTF-16, is GBK bytes, as the system's functions read it. A file is written back in
// the form it was read in, mark and all; a new file is GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

static_assert(sizeof(wchar_t) == 2, "UTF-16 code units are wchar_t");

enum class FileEncoding { Gbk, Utf16Le, Utf16Be, Utf8 };

// The form of a file's bytes, from its first bytes.
FileEncoding EncodingOf(std::string_view bytes);

// The byte-order mark a file of this form begins with (none for GBK).
std::string_view MarkOf(FileEncoding encoding);

// The bytes after the mark.
std::string_view BodyOf(std::string_view bytes, FileEncoding encoding);

// A UTF-16 body as code units, unpaired surrogates and all; nullopt for an odd number of bytes.
std::optional<std::wstring> DecodeUtf16(std::string_view body, bool bigEndian);

// Code units as the bytes of a UTF-16 body, without a mark.
std::string EncodeUtf16(std::wstring_view text, bool bigEndian);

}  // namespace kelvaro
