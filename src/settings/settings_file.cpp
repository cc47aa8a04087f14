#include "settings/settings_file.h"

#include <windows.h>

#include <optional>

#include "settings/file_encoding_rules.h"
#include "settings/file_save.h"
#include "settings/ini_rules.h"
#include "text/gbk_rules.h"
#include "text/codepage.h"
#include "text/texts.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

// A settings file holds four short lines; one far larger than this is not the program's and
// is neither read nor replaced.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;

// How long a read of the values waits for a file another process holds: 10 x 50 ms.
constexpr int kReadTries = 10;
constexpr DWORD kReadPauseMs = 50;

// The file's bytes, or why they could not be read (a system error code). A missing file is
// one without bytes.
struct FileText {
    bool exists = false;
    std::string bytes;
    DWORD error = 0;
};

FileText ReadWholeFile(const std::wstring& path) {
    FileText text;
    win::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        // Otherwise held by another, a directory of that name, no right to read, ...
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) text.error = error;
        return text;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        text.error = ::GetLastError();
        return text;
    }
    if (size.QuadPart < 0 || size.QuadPart > kLargestFile) {
        text.error = ERROR_FILE_TOO_LARGE;
        return text;
    }
    text.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t got = 0;
    while (got < text.bytes.size()) {  // never more than the size the file had when opened
        DWORD n = 0;
        if (!::ReadFile(file.get(), text.bytes.data() + got, static_cast<DWORD>(text.bytes.size() - got), &n,
                        nullptr)) {
            text.error = ::GetLastError();
            text.bytes.clear();
            return text;
        }
        if (n == 0) break;  // it shrank meanwhile
        got += n;
    }
    text.bytes.resize(got);
    text.exists = true;
    return text;
}

// The file's text in the form the INI rules read: GBK bytes as they are, a file stored as UTF-16
// or as UTF-8 with a mark as UTF-8 (without its mark), which every UTF-16 text maps to and back.
struct SettingsText {
    FileEncoding encoding = FileEncoding::Gbk;
    std::string text;
    IniBytes form() const { return encoding == FileEncoding::Gbk ? IniBytes::Gbk : IniBytes::Utf8; }
};

// nullopt for bytes that are not of the form their mark says (an odd number of UTF-16 bytes or
// an unpaired surrogate, malformed UTF-8): such a file is neither read nor replaced.
std::optional<SettingsText> Decode(std::string_view bytes) {
    SettingsText decoded;
    decoded.encoding = EncodingOf(bytes);
    const std::string_view body = BodyOf(bytes, decoded.encoding);
    std::optional<std::wstring> wide;
    switch (decoded.encoding) {
    case FileEncoding::Gbk: decoded.text = body; return decoded;
    case FileEncoding::Utf8:
        if (!Utf8ToUtf16(body)) return std::nullopt;
        decoded.text = body;
        return decoded;
    case FileEncoding::Utf16Le: wide = DecodeUtf16(body, false); break;
    case FileEncoding::Utf16Be: wide = DecodeUtf16(body, true); break;
    }
    if (!wide) return std::nullopt;
    std::optional<std::string> utf8 = Utf16ToUtf8(*wide);
    if (!utf8) return std::nullopt;
    decoded.text = std::move(*utf8);
    return decoded;
}

std::string Encode(const SettingsText& decoded) {
    std::string out(MarkOf(decoded.encoding));
    switch (decoded.encoding) {
    case FileEncoding::Gbk:
    case FileEncoding::Utf8: out += decoded.text; break;
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
        // Well-formed UTF-8: it was decoded from UTF-16 or made of GBK texts.
        out += EncodeUtf16(Utf8ToUtf16(decoded.text).value_or(std::wstring()),
                           decoded.encoding == FileEncoding::Utf16Be);
        break;
    }
    return out;
}

// A GBK text in the form of the file's text.
std::string InFormOf(const SettingsText& decoded, std::string_view gbk) {
    if (decoded.form() == IniBytes::Gbk) return std::string(gbk);
    return Utf16ToUtf8(ToUtf16(gbk)).value_or(std::string());
}

// The key's value in section 配置 as GBK, at most kIniValueLimit bytes.
std::string ValueIn(const SettingsText& decoded, std::string_view key) {
    const std::string value =
        ReadIniValue(decoded.text, InFormOf(decoded, texts::kSection), InFormOf(decoded, key), decoded.form());
    if (decoded.form() == IniBytes::Gbk) return value;
    return CutToBytes(FromUtf16(Utf8ToUtf16(value).value_or(std::wstring())), kIniValueLimit);
}

void Put(SettingsText& decoded, std::string_view key, std::string_view value) {
    decoded.text = WriteIniValue(decoded.text, InFormOf(decoded, texts::kSection), InFormOf(decoded, key),
                                 InFormOf(decoded, value), decoded.form());
}

bool HeldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The write that another process kept from being made, if any. Only the GUI thread writes.
PendingSettings& Held() {
    static PendingSettings held;
    return held;
}

// One attempt at storing the settings.
SaveOutcome WriteNow(const std::wstring& runDirectory, const std::vector<Setting>& settings) {
    const std::wstring path = SettingsFilePath(runDirectory);
    const FileText file = ReadWholeFile(path);
    if (file.error) {
        // Replacing what cannot be read would lose it. Held without read sharing, it is read
        // again shortly.
        return HeldByAnother(file.error) ? SaveOutcome::Held : SaveOutcome::Failed;
    }
    Held().ReadSucceeded(runDirectory);
    std::optional<SettingsText> text = Decode(file.bytes);  // no file: no bytes, an empty GBK text
    if (!text) return SaveOutcome::Failed;
    for (const auto& [key, value] : settings) Put(*text, key, value);
    const std::string bytes = Encode(*text);
    if (file.exists && bytes == file.bytes) {  // nothing changes
        RemoveLeftNewFile(SystemFileCalls(), path);
        return SaveOutcome::Saved;
    }
    return SaveFileBytes(SystemFileCalls(), path, bytes);
}

}  // namespace

bool FileExists(std::wstring_view path) {
    if (path.empty() || path[0] == L'\0') return false;
    const std::wstring terminated(path);
    WIN32_FIND_DATAW found{};
    win::ScopedFind search(::FindFirstFileW(terminated.c_str(), &found));
    if (!search) return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring SettingsFilePath(std::wstring_view runDirectory) {
    return std::wstring(runDirectory) + ToUtf16(texts::kSettingsFileName);
}

bool SettingsFileExists(std::wstring_view runDirectory) { return FileExists(SettingsFilePath(runDirectory)); }

std::string ReadSetting(std::wstring_view runDirectory, std::string_view key) {
    const std::wstring path = SettingsFilePath(runDirectory);
    FileText file = ReadWholeFile(path);
    // A scanner holds a file for milliseconds: a held file is read again for a moment, once
    // per loading (a file that stays held costs this wait once, not for every key).
    for (int tries = 0; HeldByAnother(file.error) && !Held().Unread(runDirectory) && tries < kReadTries; ++tries) {
        ::Sleep(kReadPauseMs);
        file = ReadWholeFile(path);
    }
    if (HeldByAnother(file.error)) Held().ReadFailed(runDirectory);
    if (file.error) return {};
    Held().ReadSucceeded(runDirectory);
    const std::optional<SettingsText> text = Decode(file.bytes);
    return text ? ValueIn(*text, key) : std::string();
}

void WriteSettings(std::wstring_view runDirectory, const std::vector<Setting>& settings) {
    const std::wstring folder(runDirectory);
    const std::vector<Setting> all = Held().Combine(folder, settings);
    Held().Record(folder, all, WriteNow(folder, all), ::GetTickCount64(), true);
}

void RetryHeldSettings() {
    const std::optional<PendingSettings::Retry> due = Held().Due(::GetTickCount64());
    if (!due) return;
    Held().Record(due->folder, due->settings, WriteNow(due->folder, due->settings), ::GetTickCount64(), false);
}

void WriteSetting(std::wstring_view runDirectory, std::string_view key, std::string_view text) {
    WriteSettings(runDirectory, {Setting(key, text)});
}

}  // namespace kelvaro
