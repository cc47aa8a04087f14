// How the settings file's bytes are stored: told by the byte-order mark it begins with and,
// without one, by what its bytes are.
//
// A file that begins with FF FE is UTF-16 little-endian (Notepad's "Unicode", which the system's
// profile functions read and write as Unicode), FE FF UTF-16 big-endian, EF BB BF UTF-8 with a
// mark (Notepad's "UTF-8 with BOM"); after a UTF-8 mark, bytes that are not UTF-8 are GBK when
// the section is found in them as GBK and not as UTF-8 (a GBK text that some editor or script
// gave a mark), and otherwise bytes of the UTF-8 file, kept as they are. A UTF-16 file with an odd number of bytes is
// read up to its last whole code unit; the odd byte is kept as it is. Without a mark a file is
// GBK, as the system's functions read it, but for the file Notepad saves as "UTF-8" (its
// default since Windows 10 1903): valid UTF-8 with at least one character of more than one byte,
// in which the section is found when it is read as UTF-8 and not when it is read as GBK. A file
// is written back in the form it was read in, mark and all; a new file is GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

static_assert(sizeof(wchar_t) == 2, "UTF-16 code units are wchar_t");

enum class FileEncoding {
    Gbk,               // no mark: GBK bytes
    Utf8,              // no mark: UTF-8
    Utf8Marked,        // EF BB BF, then UTF-8 (stray bytes kept as they are)
    GbkAfterUtf8Mark,  // EF BB BF, then GBK bytes that are not UTF-8, with the section in GBK
    Utf16Le,           // FF FE, then UTF-16 little-endian
    Utf16Be,           // FE FF, then UTF-16 big-endian
};

// The form of a file's bytes; section is the name of the section the program keeps its
// settings in, as GBK bytes and as UTF-8.
FileEncoding EncodingOf(std::string_view bytes, std::string_view sectionGbk, std::string_view sectionUtf8);

// The byte-order mark a file of this form begins with (none for GBK and UTF-8 without one).
std::string_view MarkOf(FileEncoding encoding);

// The bytes after the mark.
std::string_view BodyOf(std::string_view bytes, FileEncoding encoding);

// True for well-formed UTF-8: no stray continuation byte, no sequence cut short, none longer
// than needed, no surrogate and nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes);

// UTF-8 as UTF-16 the way the system's reader takes it (MultiByteToWideChar without
// MB_ERR_INVALID_CHARS puts U+FFFD in place of what is not UTF-8): each stray byte, or each
// start of a sequence that is cut short or turns ill-formed, is one U+FFFD (Unicode's maximal
// subparts), and every well-formed character around it stays.
std::wstring DecodeUtf8(std::string_view bytes);

// UTF-16 as UTF-8; nullopt when the text holds an unpaired surrogate (as the system's
// converter refuses it with WC_ERR_INVALID_CHARS).
std::optional<std::string> EncodeUtf8(std::wstring_view text);

// A UTF-16 body as code units, unpaired surrogates and all; an odd last byte is left out
// (OddByteOf gives it).
std::wstring DecodeUtf16(std::string_view body, bool bigEndian);
std::string_view OddByteOf(std::string_view body);

// Code units as the bytes of a UTF-16 body, without a mark.
std::string EncodeUtf16(std::wstring_view text, bool bigEndian);

}  // namespace kelvaro
