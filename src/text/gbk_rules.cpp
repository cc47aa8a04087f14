#include "text/gbk_rules.h"

namespace kelvaro {
namespace {

// Gives the byte with an ASCII capital letter turned into its small letter.
char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsGbkLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

std::size_t FindLastBackslash(std::string_view text) {
    std::size_t found = std::string_view::npos;
    // Only a scan from the start knows which bytes are trail bytes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsGbkLeadByte(text[i])) {
            ++i;  // the trail byte, whatever it is
        } else if (text[i] == '\\') {
            found = i;
        }
    }
    return found;
}

SplitText SplitAtLastBackslash(std::string_view text) {
    const std::size_t at = FindLastBackslash(text);
    if (at == std::string_view::npos) return {std::string(), std::string(text)};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

bool EqualsIgnoreCaseGbk(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsGbkLeadByte(a[i])) {
            // A double-byte character is one unit: both bytes must match as they are.
            if (a[i] != b[i]) return false;
            if (++i < a.size() && a[i] != b[i]) return false;
        } else if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) {
            return false;
        }
    }
    return true;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

std::string CutToBytes(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, n));
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsBlankText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBlank(text[i])) continue;
        if (static_cast<unsigned char>(text[i]) == 0xA1 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0xA1) {
            ++i;  // the full-width space
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace kelvaro
