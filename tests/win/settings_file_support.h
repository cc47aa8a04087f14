// What the tests of the settings file and of the fields that keep their values in it share: the
// file's names as GBK bytes (written out here, so that a wrong byte in the program's own texts
// shows), its lines, and a key read by a settings file of its own.
#pragma once

#include <string>

#include "settings/settings_file.h"

namespace kelvaro::wintest {

inline const std::string kSection = "\xC5\xE4\xD6\xC3";                 // 配置
inline const std::string kHour = "\xCA\xB1";                            // 时
inline const std::string kMinute = "\xB7\xD6";                          // 分
inline const std::string kSecond = "\xC3\xEB";                          // 秒
inline const std::string kTarget = "\xC4\xBF\xB1\xEA\xD2\xF4\xC1\xBF";  // 目标音量
inline const std::string kHeader = "[" + kSection + "]\r\n";

inline std::string Line(const std::string& key, const std::string& value) { return key + "=" + value + "\r\n"; }

// One key read by a settings file of its own: nothing held is kept between calls.
inline std::string ReadSetting(const std::wstring& dir, const std::string& key) {
    return SettingsFile(dir).Read({key}).values.at(0);
}

}  // namespace kelvaro::wintest
