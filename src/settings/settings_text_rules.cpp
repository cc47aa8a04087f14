#include "settings/settings_text_rules.h"

#include <utility>

#include "text/gbk_rules.h"

namespace kelvaro {
namespace {

bool IsUtf16(FileEncoding encoding) {
    return encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be;
}

// A GBK text as UTF-8 (what code page 936 gives never holds an unpaired surrogate).
std::string Utf8Of(std::string_view gbk, const Gbk936& codePage) {
    return EncodeUtf8(codePage.toUtf16(gbk)).value_or(std::string());
}

}  // namespace

std::optional<SettingsText> SettingsText::Decode(std::string_view bytes, std::string_view section,
                                                 const Gbk936& gbk) {
    SettingsText decoded(gbk);
    decoded.encoding_ = EncodingOf(bytes, section, Utf8Of(section, gbk));
    const std::string_view body = BodyOf(bytes, decoded.encoding_);
    if (!IsUtf16(decoded.encoding_)) {
        decoded.text_ = body;
        return decoded;
    }
    std::optional<std::string> utf8 = EncodeUtf8(DecodeUtf16(body, decoded.encoding_ == FileEncoding::Utf16Be));
    if (!utf8) return std::nullopt;
    decoded.text_ = std::move(*utf8);
    decoded.oddByte_ = OddByteOf(body);
    return decoded;
}

std::string SettingsText::Encode() const {
    std::string out(MarkOf(encoding_));
    if (!IsUtf16(encoding_)) return out + text_;
    // Well-formed UTF-8: it was decoded from UTF-16 or made of GBK texts.
    out += EncodeUtf16(DecodeUtf8(text_), encoding_ == FileEncoding::Utf16Be);
    out += oddByte_;
    return out;
}

IniBytes SettingsText::Form() const {
    return encoding_ == FileEncoding::Gbk || encoding_ == FileEncoding::GbkAfterUtf8Mark ? IniBytes::Gbk
                                                                                         : IniBytes::Utf8;
}

std::string SettingsText::InFileForm(std::string_view gbk) const {
    if (Form() == IniBytes::Gbk) return std::string(gbk);
    return Utf8Of(gbk, gbk_);
}

bool SettingsText::HasSection(std::string_view section) const {
    return HasIniSection(text_, InFileForm(section), Form());
}

std::optional<std::string> SettingsText::Value(std::string_view section, std::string_view key) const {
    const std::string inSection = InFileForm(section);
    const std::string inKey = InFileForm(key);
    if (!HasIniKey(text_, inSection, inKey, Form())) return std::nullopt;
    const std::string value = ReadIniValue(text_, inSection, inKey, Form());
    if (Form() == IniBytes::Gbk) return value;
    return CutToBytes(gbk_.fromUtf16(DecodeUtf8(value)), kIniValueLimit);
}

void SettingsText::Put(std::string_view section, std::string_view key, std::string_view value) {
    text_ = WriteIniValue(text_, InFileForm(section), InFileForm(key), InFileForm(value), Form());
}

}  // namespace kelvaro
