#include "settings/file_encoding_rules.h"

#include <cstdint>

#include "settings/ini_rules.h"

namespace kelvaro {
namespace {

constexpr std::string_view kMarkUtf16Le("\xFF\xFE", 2);
constexpr std::string_view kMarkUtf16Be("\xFE\xFF", 2);
constexpr std::string_view kMarkUtf8("\xEF\xBB\xBF", 3);

bool HasHighByte(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// One UTF-8 sequence at the start of the bytes: its code point and length, or, for bytes that
// begin no well-formed sequence, the length of the longest start of one that they hold (at
// least 1): the "maximal subpart" that Unicode recommends replacing by one U+FFFD.
struct Utf8Sequence {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};

Utf8Sequence ReadUtf8Sequence(std::string_view bytes) {
    Utf8Sequence s;
    const unsigned lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        s.code = lead;
        s.valid = true;
        return s;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte; later ones are 80 to BF
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;   // no overlong form
    else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogate
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;   // no overlong form
    else if (lead == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return s;  // a continuation byte, C0, C1, F5 and above
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return s;  // cut short by the end
        const unsigned next = static_cast<unsigned char>(bytes[k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return s;
        code = code << 6 | (next & 0x3F);
        s.length = k + 1;
    }
    s.code = code;
    s.length = length;
    s.valid = true;
    return s;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence s = ReadUtf8Sequence(bytes.substr(i));
        if (!s.valid) return false;
        i += s.length;
    }
    return true;
}

std::wstring DecodeUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence s = ReadUtf8Sequence(bytes.substr(i));
        i += s.length;
        if (!s.valid) {
            out += L'\xFFFD';
        } else if (s.code >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((s.code - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((s.code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(s.code);
        }
    }
    return out;
}

std::optional<std::string> EncodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = static_cast<std::uint16_t>(text[i]);
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;  // a trail without its lead
        if (code >= 0xD800 && code <= 0xDBFF) {
            const std::uint32_t trail = i + 1 < text.size() ? static_cast<std::uint16_t>(text[i + 1]) : 0;
            if (trail < 0xDC00 || trail > 0xDFFF) return std::nullopt;  // a lead without its trail
            code = 0x10000 + ((code - 0xD800) << 10) + (trail - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

FileEncoding EncodingOf(std::string_view bytes, std::string_view sectionGbk, std::string_view sectionUtf8) {
    if (bytes.substr(0, 2) == kMarkUtf16Le) return FileEncoding::Utf16Le;
    if (bytes.substr(0, 2) == kMarkUtf16Be) return FileEncoding::Utf16Be;
    if (bytes.substr(0, 3) == kMarkUtf8) {
        // The mark says UTF-8. GBK text that an editor or a script gave a mark is told by its
        // section, found only when read as GBK; any other stray byte (one character saved in
        // another encoding, a sequence cut short) stays a byte of a UTF-8 file, kept as it is.
        const std::string_view body = bytes.substr(3);
        if (!IsUtf8(body) && HasIniSection(body, sectionGbk, IniBytes::Gbk) &&
            !HasIniSection(body, sectionUtf8, IniBytes::Utf8))
            return FileEncoding::GbkAfterUtf8Mark;
        return FileEncoding::Utf8Marked;
    }
    if (HasHighByte(bytes) && IsUtf8(bytes) && !HasIniSection(bytes, sectionGbk, IniBytes::Gbk) &&
        HasIniSection(bytes, sectionUtf8, IniBytes::Utf8))
        return FileEncoding::Utf8;
    return FileEncoding::Gbk;
}

std::string_view MarkOf(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf16Le: return kMarkUtf16Le;
    case FileEncoding::Utf16Be: return kMarkUtf16Be;
    case FileEncoding::Utf8Marked:
    case FileEncoding::GbkAfterUtf8Mark: return kMarkUtf8;
    case FileEncoding::Gbk:
    case FileEncoding::Utf8: break;
    }
    return {};
}

std::string_view BodyOf(std::string_view bytes, FileEncoding encoding) {
    return bytes.substr(MarkOf(encoding).size());
}

std::wstring DecodeUtf16(std::string_view body, bool bigEndian) {
    std::wstring out(body.size() / 2, L'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned first = static_cast<unsigned char>(body[2 * i]);
        const unsigned second = static_cast<unsigned char>(body[2 * i + 1]);
        out[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return out;
}

std::string_view OddByteOf(std::string_view body) { return body.substr(body.size() - body.size() % 2); }

std::string EncodeUtf16(std::wstring_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const wchar_t unit : text) {
        const char high = static_cast<char>((static_cast<unsigned>(unit) >> 8) & 0xFF);
        const char low = static_cast<char>(static_cast<unsigned>(unit) & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace kelvaro
