#include "settings/settings_file.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "settings/settings_text_rules.h"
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

// The conversions of code page 936 the settings text needs.
constexpr Gbk936 kGbk{ToUtf16, FromUtf16};

std::optional<SettingsText> Decode(std::string_view bytes) {
    return SettingsText::Decode(bytes, texts::kSection, kGbk);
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

SettingsFile::SettingsFile(std::wstring runDirectory)
    : runDirectory_(std::move(runDirectory)), lock_(SettingsFilePath(runDirectory_)) {}

SettingsFile::SettingsFile(std::wstring runDirectory, FileCalls& calls)
    : runDirectory_(std::move(runDirectory)), givenCalls_(&calls), lock_(SettingsFilePath(runDirectory_)) {}

namespace {

// The restoring of RestoreLeftCopy, by one who holds the lock (or goes without it).
bool RestoreLeftCopyOf(const std::wstring& path) {
    const std::wstring left = NewFileOf(path);
    if (FileExists(path) || !FileExists(left)) return false;
    const FileText file = ReadWholeFile(left);
    if (file.error || !file.exists) return false;
    const std::optional<SettingsText> text = Decode(file.bytes);
    if (!text || !text->HasSection(texts::kSection)) return false;
    // Without MOVEFILE_REPLACE_EXISTING: a Kelvaro.ini made meanwhile is never replaced.
    return ::MoveFileExW(left.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

bool SettingsFile::RestoreLeftCopy() {
    const SaveLock::Turn turn = lock_.Take();
    if (turn.taken() == SaveLock::Taken::Busy) return false;  // a save of another instance goes on
    return RestoreLeftCopyOf(Path());
}

SettingsRead SettingsFile::Read(const std::vector<std::string_view>& keys) {
    SettingsRead got;
    got.values.assign(keys.size(), std::string());
    const std::wstring path = Path();
    FileText file = ReadWholeFile(path);
    // A scanner holds a file for milliseconds: a held file is read again for a moment.
    for (int tries = 0; HeldByAnotherProcess(file.error) && tries < kReadTries; ++tries) {
        ::Sleep(kReadPauseMs);
        file = ReadWholeFile(path);
    }
    if (HeldByAnotherProcess(file.error)) held_.ReadFailed();
    if (file.error || !file.exists) return got;
    held_.ReadSucceeded();
    const std::optional<SettingsText> text = Decode(file.bytes);
    if (!text) return got;
    got.read = true;
    for (std::size_t i = 0; i < keys.size(); ++i)
        got.values[i] = text->Value(texts::kSection, keys[i]).value_or(std::string());
    got.record.lastRun = text->Value(texts::kRecordSection, texts::kKeyLastRun);
    got.record.lastChange = text->Value(texts::kRecordSection, texts::kKeyLastChange);
    return got;
}

SaveOutcome SettingsFile::WriteNow(const std::vector<Setting>& settings, std::uint32_t lockWaitMs) {
    const std::wstring path = Path();
    // One save of the file at a time, from the read to the rename, whichever instance makes it.
    const SaveLock::Turn turn = lock_.Take(lockWaitMs);
    if (turn.taken() == SaveLock::Taken::Busy) return SaveOutcome::Held;
    // An instance ended in the middle of its save: on a drive without a journal that may have
    // been after it removed the file and before it renamed the new one, which is then the file.
    if (turn.taken() == SaveLock::Taken::AfterDeadHolder) RestoreLeftCopyOf(path);
    const FileText file = ReadWholeFile(path);
    if (file.error) {
        // Replacing what cannot be read would lose it. Held without read sharing, it is read
        // again shortly.
        return HeldByAnotherProcess(file.error) ? SaveOutcome::Held : SaveOutcome::Failed;
    }
    held_.ReadSucceeded();
    std::optional<SettingsText> text = Decode(file.bytes);  // no file: no bytes, an empty GBK text
    if (!text) return SaveOutcome::Failed;
    for (const auto& [key, value] : settings) text->Put(texts::kSection, key, value);
    if (record_.lastRun) text->Put(texts::kRecordSection, texts::kKeyLastRun, *record_.lastRun);
    if (record_.lastChange) text->Put(texts::kRecordSection, texts::kKeyLastChange, *record_.lastChange);
    const std::string bytes = text->Encode();
    if (file.exists && bytes == file.bytes) {  // nothing changes
        RemoveLeftNewFile(Calls(), path);
        return SaveOutcome::Saved;
    }
    return SaveFileBytes(Calls(), path, bytes);
}

void SettingsFile::Write(const std::vector<Setting>& settings, bool edit, std::uint32_t lockWaitMs) {
    const std::vector<Setting> all = held_.Combine(settings);
    const SaveOutcome outcome = WriteNow(all, lockWaitMs);
    held_.Record(all, outcome, ::GetTickCount64(), edit);
    if (outcome == SaveOutcome::Failed && saveFailed_) saveFailed_();
}

void SettingsFile::Save(const std::vector<Setting>& settings) { Write(settings, true, SaveLock::kWaitMs); }

void SettingsFile::SaveRecord() {
    const bool record = record_.lastRun || record_.lastChange;
    // Nothing to write, or the record alone, which never makes the file.
    if (held_.empty() && (!record || !Exists())) return;
    Write({}, false, SaveLock::kWaitMs);
}

void SettingsFile::RetryHeld(std::uint64_t nowMs) {
    // A try on a tick only looks whether another instance's save goes on: one that lasted past
    // a save's whole wait may last, and the tick must not wait for it, again and again.
    if (held_.Due(nowMs)) Write({}, false, 0);
}

void SettingsFile::RetryHeld() { RetryHeld(::GetTickCount64()); }

}  // namespace kelvaro
