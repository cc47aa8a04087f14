// The settings file: run directory + "\Kelvaro.ini", section 配置, four keys, GBK bytes,
// read and written through the system's private-profile functions.
#pragma once

#include <string>
#include <string_view>

#include "app/app_context.h"

namespace kelvaro {

// True when the GBK path names an existing entry that is not a directory.
bool FileExists(std::string_view gbkPath);

// The settings file's path for a run directory.
std::string SettingsFilePath(std::string_view runDirectory);

bool SettingsFileExists(std::string_view runDirectory);

// The key's value in section 配置 (at most 10,239 bytes), or empty.
std::string ReadSetting(std::string_view runDirectory, std::string_view key);

// Stores text under key in section 配置; an empty text is an empty value, never a deletion.
void WriteSetting(std::string_view runDirectory, std::string_view key, std::string_view text);

// Fills 编辑框_时, 编辑框_分, 编辑框_秒 and 目标音量 from the file, in that order; each write runs
// the field's handler, which saves it back with its bound applied.
void LoadSettings(AppContext& app);

}  // namespace kelvaro
