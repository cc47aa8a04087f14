// The settings file: run directory + "\Kelvaro.ini", section 配置, four keys, GBK bytes.
// Paths are UTF-16 throughout; the file's text is read and changed by the program's own INI
// rules (ini_rules.h) and written back whole, so that it is never left half written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace kelvaro {

// True when the path names an existing entry that is not a directory.
bool FileExists(std::wstring_view path);

// The settings file's path for a run directory.
std::wstring SettingsFilePath(std::wstring_view runDirectory);

bool SettingsFileExists(std::wstring_view runDirectory);

// The key's value in section 配置 (at most 10,239 bytes), or empty.
std::string ReadSetting(std::wstring_view runDirectory, std::string_view key);

// A key of section 配置 and the text to store under it.
using Setting = std::pair<std::string, std::string>;

// Stores each text under its key in section 配置, in one write of the file: an existing key
// keeps its line, a missing one is added, and the section and the file are made when they are
// missing. An empty text is an empty value, never a deletion. A write that cannot be made
// (the file unreadable, the folder not writable) changes nothing and is not reported.
void WriteSettings(std::wstring_view runDirectory, const std::vector<Setting>& settings);
void WriteSetting(std::wstring_view runDirectory, std::string_view key, std::string_view text);

}  // namespace kelvaro
