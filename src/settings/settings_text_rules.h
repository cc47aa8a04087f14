// The settings file's bytes as the text the INI rules read and change (ini_rules.h), and back:
// GBK bytes as they are (also after a UTF-8 mark that does not fit them), UTF-8 as it is, a
// file stored as UTF-16 as UTF-8, which every UTF-16 text without an unpaired surrogate maps to
// and back. The names and values the program asks for and writes are GBK; in a UTF-8 or UTF-16
// file they are found and written as UTF-8, and a value read there is given back as GBK. The
// mark and a UTF-16 file's trailing odd byte are kept to be written back, so a file is written
// in the form it was found in; a new file (no bytes) is GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/file_encoding_rules.h"
#include "settings/ini_rules.h"

namespace kelvaro {

// Code page 936 both ways, whose table only the system holds: the program passes its own
// conversions (text/codepage.h: ToUtf16, FromUtf16), tests a stand-in. fromUtf16 gives '?' for
// a character GBK lacks, as the system's converter does without a default character.
struct Gbk936 {
    std::wstring (*toUtf16)(std::string_view gbk);
    std::string (*fromUtf16)(std::wstring_view text);
};

class SettingsText {
public:
    // The text of a file's bytes. section: the section the program keeps its settings in (GBK),
    // which tells a UTF-8 file without a mark from a GBK one (file_encoding_rules.h). nullopt
    // for a UTF-16 file with an unpaired surrogate: such a file is neither read nor replaced.
    static std::optional<SettingsText> Decode(std::string_view bytes, std::string_view section, const Gbk936& gbk);

    // The file's bytes, in the form it was found in.
    std::string Encode() const;

    FileEncoding encoding() const { return encoding_; }
    bool HasSection(std::string_view section) const;
    // The key's value in the section as GBK, at most kIniValueLimit bytes; nullopt when the
    // section or the key is missing. A stray byte of a UTF-8 file is read as the system's reader
    // reads it, as U+FFFD ('?' in GBK), and the rest of the value stays: "1\xFF" reads "1?".
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // key=value in the section (WriteIniValue), in the file's form.
    void Put(std::string_view section, std::string_view key, std::string_view value);

private:
    explicit SettingsText(const Gbk936& gbk) : gbk_(gbk) {}
    IniBytes Form() const;
    std::string InFileForm(std::string_view gbk) const;

    Gbk936 gbk_;
    FileEncoding encoding_ = FileEncoding::Gbk;
    std::string text_;     // GBK bytes or UTF-8, as Form() says
    std::string oddByte_;  // a UTF-16 file's trailing odd byte
};

}  // namespace kelvaro
