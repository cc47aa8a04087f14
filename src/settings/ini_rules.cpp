#include "settings/ini_rules.h"

#include <optional>

#include "text/gbk_rules.h"

namespace kelvaro {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The text without one pair of matching quotation marks around it. Neither mark is a byte of
// a double-byte character or of a UTF-8 sequence.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// The position of the last ']' that is a character of its own, or npos.
std::size_t FindLastCloseBracket(std::string_view text, IniBytes form) {
    if (form == IniBytes::Utf8) return text.rfind(']');  // never a byte of a longer sequence
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsGbkLeadByte(text[i])) ++i;  // a trail byte may be 0x5D
        else if (text[i] == ']') found = i;
    }
    return found;
}

// Equal but for the case of ASCII letters (single-byte characters only, in GBK).
bool NamesMatch(std::string_view a, std::string_view b, IniBytes form) {
    return form == IniBytes::Gbk ? EqualsIgnoreCaseGbk(a, b) : EqualsIgnoreAsciiCase(a, b);
}

enum class LineKind { Blank, Section, Key, Other };

// One line of the file: [begin, end) is its text without the line end, next where the
// following line begins (the file's size for the last one).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    LineKind kind = LineKind::Blank;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // a key's value, trimmed
};

Line ReadLine(std::string_view file, std::size_t begin, IniBytes form) {
    Line line;
    line.begin = begin;
    const std::size_t stop = file.find_first_of("\r\n", begin);  // never a trail byte
    if (stop == std::string_view::npos) {
        line.end = line.next = file.size();
    } else {
        line.end = stop;
        const bool crlf = file[stop] == '\r' && stop + 1 < file.size() && file[stop + 1] == '\n';
        line.next = stop + (crlf ? 2 : 1);
    }
    const std::string_view text = Trim(file.substr(begin, line.end - begin));
    if (text.empty()) return line;
    line.kind = LineKind::Other;
    if (text.front() == '[') {
        const std::size_t close = FindLastCloseBracket(text, form);
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(text.substr(1, close - 1));
            return line;
        }
    }
    if (text.front() == ';') return line;
    const std::size_t eq = text.find('=');  // '=' is never a trail byte
    if (eq == std::string_view::npos) return line;
    line.kind = LineKind::Key;
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
    return line;
}

// Where the named section stands in the file.
struct SectionPlace {
    std::optional<Line> key;   // the key's first line in it, if any
    std::size_t lastLineEnd;   // end of its last non-blank line (its header at least)
    std::size_t lastLineNext;  // where the line after that one begins
};

std::optional<SectionPlace> FindSection(std::string_view file, std::string_view section, std::string_view key,
                                        IniBytes form) {
    std::optional<SectionPlace> place;
    for (std::size_t at = 0; at < file.size();) {
        const Line line = ReadLine(file, at, form);
        at = line.next;
        if (!place) {
            if (line.kind == LineKind::Section && NamesMatch(line.name, section, form))
                place = SectionPlace{std::nullopt, line.end, line.next};
            continue;
        }
        if (line.kind == LineKind::Section) break;  // the next section: only the first one counts
        if (line.kind == LineKind::Blank) continue;
        place->lastLineEnd = line.end;
        place->lastLineNext = line.next;
        if (line.kind == LineKind::Key && !place->key && NamesMatch(line.name, key, form)) place->key = line;
    }
    return place;
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string out(key);
    out += '=';
    out += value;
    out += "\r\n";
    return out;
}

}  // namespace

std::string ReadIniValue(std::string_view file, std::string_view section, std::string_view key, IniBytes form) {
    const std::optional<SectionPlace> place = FindSection(file, section, key, form);
    if (!place || !place->key) return {};
    const std::string_view value = Unquote(place->key->value);
    return form == IniBytes::Gbk ? CutToBytes(value, kIniValueLimit) : std::string(value);
}

bool HasIniSection(std::string_view file, std::string_view section, IniBytes form) {
    return FindSection(file, section, {}, form).has_value();
}

bool HasIniKey(std::string_view file, std::string_view section, std::string_view key, IniBytes form) {
    const std::optional<SectionPlace> place = FindSection(file, section, key, form);
    return place && place->key;
}

std::string WriteIniValue(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value, IniBytes form) {
    const std::optional<SectionPlace> place = FindSection(file, section, key, form);
    std::string out;
    if (!place) {
        out = file;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
        out += '[';
        out += section;
        out += "]\r\n";
        out += KeyLine(key, value);
        return out;
    }
    if (place->key) {
        // The line keeps the name as the file spells it.
        const Line& line = *place->key;
        out = file.substr(0, line.begin);
        out += KeyLine(line.name, value);
        out += file.substr(line.next);
        return out;
    }
    // After the section's last line; a last line of the file without its line end gets one.
    const bool endsFile = place->lastLineNext == place->lastLineEnd;
    out = file.substr(0, place->lastLineNext);
    if (endsFile) out += "\r\n";
    out += KeyLine(key, value);
    out += file.substr(place->lastLineNext);
    return out;
}

}  // namespace kelvaro
