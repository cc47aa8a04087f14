// The settings file: run directory + "\Kelvaro.ini", section 配置, four keys, GBK texts.
// Paths are UTF-16 throughout; the file's text is read and changed by the program's own INI
// rules (ini_rules.h) in the form the file is stored in (GBK bytes, or UTF-16 or UTF-8 with a
// byte-order mark: file_encoding_rules.h) and written back whole in that form, through a new
// file renamed over it (file_save.h), so that it is never left half written or missing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/pending_write_rules.h"

namespace kelvaro {

// True when the path names an existing entry that is not a directory.
bool FileExists(std::wstring_view path);

// The settings file's path for a run directory.
std::wstring SettingsFilePath(std::wstring_view runDirectory);

bool SettingsFileExists(std::wstring_view runDirectory);

// The key's value in section 配置 (at most 10,239 bytes), or empty.
std::string ReadSetting(std::wstring_view runDirectory, std::string_view key);

// Stores each text under its key in section 配置, in one write of the file: an existing key
// keeps its line, a missing one is added, and the section and the file are made when they are
// missing. An empty text is an empty value, never a deletion. A write that cannot be made
// (the file unreadable or read-only, the folder not writable) changes nothing and is not
// reported. A write that another process kept from being made (it held the file) is kept and
// tried again by RetryHeldSettings for about ten seconds; a later write of the same folder
// writes the kept keys too, each with its latest text. Called on the GUI thread only.
void WriteSettings(std::wstring_view runDirectory, const std::vector<Setting>& settings);
void WriteSetting(std::wstring_view runDirectory, std::string_view key, std::string_view text);

// Tries a kept write once more, if there is one and its time is not over; called once a tick.
void RetryHeldSettings();

}  // namespace kelvaro
