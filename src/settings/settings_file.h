// The settings file: run directory + "\Kelvaro.ini", section 配置, four keys, GBK texts, and
// beside them a second section that records the program's runs (texts.h).
// Paths are UTF-16 throughout; the file's text is read and changed by the program's own INI
// rules in the form the file is stored in (GBK bytes, UTF-8, or UTF-16 or UTF-8 with a
// byte-order mark: settings_text_rules.h) and written back whole in that form, through a new
// file renamed over it (file_save.h), so that it is never left half written or missing.
// Every instance of the program that keeps this file (one in each user's session) takes its
// turn through the file's save lock, held from the read to the rename.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_save.h"
#include "settings/pending_write_rules.h"

namespace kelvaro {

// True when the path names an existing entry that is not a directory.
bool FileExists(std::wstring_view path);

// The settings file's path for a run directory.
std::wstring SettingsFilePath(std::wstring_view runDirectory);

// The record of the program's runs, as texts (GBK): when it last ran here and the time of the
// day's change it last made. nullopt: not set by this run, and then not written (the file keeps
// what it holds).
struct RunRecord {
    std::optional<std::string> lastRun;
    std::optional<std::string> lastChange;
};

// What one reading of the file found.
struct SettingsRead {
    bool read = false;                // false: no file, or one that could not be read
    std::vector<std::string> values;  // the keys' values in section 配置, in the order asked for
    RunRecord record;                 // the record's texts as the file holds them (missing: nullopt)
};

// The settings file of one run directory, and what the program has still to write into it.
// Used on the GUI thread only.
class SettingsFile {
public:
    // Saves with the system's file calls, or with the calls given (tests pass their own, which
    // must outlive it).
    explicit SettingsFile(std::wstring runDirectory = {});
    SettingsFile(std::wstring runDirectory, FileCalls& calls);

    std::wstring Path() const { return SettingsFilePath(runDirectory_); }
    bool Exists() const { return FileExists(Path()); }

    // When Kelvaro.ini is missing and the new file of a save is there instead and holds the
    // section 配置 (on a drive without a journal, FAT32 or exFAT, a replace removes the old file
    // before it renames the new one, and a stick pulled out in between leaves only that), it is
    // renamed into place. Gives whether it was. (Not while another instance saves the file:
    // its new file is not a left copy.)
    bool RestoreLeftCopy();

    // Reads the file once: the values of the keys (each at most 10,239 bytes) and the record.
    // A file another process holds is read again for half a second; if it still cannot be read,
    // the empty texts the window then shows for its values are never saved over it.
    SettingsRead Read(const std::vector<std::string_view>& keys);

    // Stores each text under its key in section 配置, in one write of the file, with the record:
    // an existing key keeps its line, a missing one is added, and the sections and the file are
    // made when they are missing. An empty text is an empty value, never a deletion. A write
    // that cannot be made (the file unreadable or read-only, the folder not writable) changes
    // nothing and is reported to OnSaveFailed's handler. A write that another process kept from
    // being made (it held the file) is kept until it lands: tried again by RetryHeld, and
    // written by every later save, each key with its latest text; it is not reported. So is
    // one that found another instance's save of the file going on for longer than the lock's
    // wait.
    void Save(const std::vector<Setting>& settings);
    void Save(std::string_view key, std::string_view text) { Save({Setting(key, text)}); }

    // The record every save writes from now on. SaveRecord writes it and any held save into
    // the file (at the end of the program: a held save's last try); it never makes the file
    // for the record alone.
    void RecordRun(std::string when) { record_.lastRun = std::move(when); }
    void RecordChange(std::string when) { record_.lastChange = std::move(when); }
    bool Recording() const { return record_.lastRun.has_value(); }
    void SaveRecord();

    // Called after every save that failed for good, as opposed to one another process held:
    // the settings cannot be written there (the folder or the file refuses writes, as a
    // read-only one or Controlled Folder Access does, a full disk, a file that cannot be read
    // or a directory of its name), and trying again would not mend it.
    void OnSaveFailed(std::function<void()> report) { saveFailed_ = std::move(report); }

    // Tries a held save once more when it is due (PendingSettings); called once a tick. It does
    // not wait for another instance's save: while one goes on, the save stays held.
    void RetryHeld(std::uint64_t nowMs);
    void RetryHeld();

private:
    // lockWaitMs: how long to wait for another instance's save of the file to end.
    void Write(const std::vector<Setting>& settings, bool edit, std::uint32_t lockWaitMs);
    SaveOutcome WriteNow(const std::vector<Setting>& settings, std::uint32_t lockWaitMs);

    FileCalls& Calls() { return givenCalls_ ? *givenCalls_ : systemCalls_; }

    std::wstring runDirectory_;
    SystemFileCalls systemCalls_;
    FileCalls* givenCalls_ = nullptr;  // null: systemCalls_
    SaveLock lock_;
    PendingSettings held_;
    RunRecord record_;
    std::function<void()> saveFailed_;
};

}  // namespace kelvaro
