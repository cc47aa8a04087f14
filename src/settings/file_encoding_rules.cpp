#include "settings/file_encoding_rules.h"

namespace kelvaro {
namespace {

constexpr std::string_view kMarkUtf16Le("\xFF\xFE", 2);
constexpr std::string_view kMarkUtf16Be("\xFE\xFF", 2);
constexpr std::string_view kMarkUtf8("\xEF\xBB\xBF", 3);

}  // namespace

FileEncoding EncodingOf(std::string_view bytes) {
    if (bytes.substr(0, 2) == kMarkUtf16Le) return FileEncoding::Utf16Le;
    if (bytes.substr(0, 2) == kMarkUtf16Be) return FileEncoding::Utf16Be;
    if (bytes.substr(0, 3) == kMarkUtf8) return FileEncoding::Utf8;
    return FileEncoding::Gbk;
}

std::string_view MarkOf(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf16Le: return kMarkUtf16Le;
    case FileEncoding::Utf16Be: return kMarkUtf16Be;
    case FileEncoding::Utf8: return kMarkUtf8;
    case FileEncoding::Gbk: break;
    }
    return {};
}

std::string_view BodyOf(std::string_view bytes, FileEncoding encoding) {
    return bytes.substr(MarkOf(encoding).size());
}

std::optional<std::wstring> DecodeUtf16(std::string_view body, bool bigEndian) {
    if (body.size() % 2 != 0) return std::nullopt;
    std::wstring out(body.size() / 2, L'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned first = static_cast<unsigned char>(body[2 * i]);
        const unsigned second = static_cast<unsigned char>(body[2 * i + 1]);
        out[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return out;
}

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
