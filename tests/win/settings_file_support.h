// What the tests of the settings file and of the fields that keep their values in it share: the
// file's names as GBK bytes (written out here, so that a wrong byte in the program's own texts
// shows), its lines, a key read by a settings file of its own, and whether a save is held, told
// by what the next try of it writes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "settings/pending_write_rules.h"
#include "settings/settings_file.h"
#include "win_support.h"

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

// A time at which a held save is due to be tried again, however long ago it was held or last
// tried (every tick for ten seconds after the edit, then every five seconds).
inline std::uint64_t DueNow() { return ::GetTickCount64() + PendingSettings::kThenEveryMs; }

// Whether the settings hold a save that the file does not hold yet and that the next try, with
// the file free, writes: the file is not `expected` before that try and is after it.
inline ::testing::AssertionResult RetryLands(SettingsFile& settings, const std::wstring& file,
                                             const std::string& expected) {
    if (ReadFileBytes(file) == expected) return ::testing::AssertionFailure() << "the file held it before the try";
    settings.RetryHeld(DueNow());
    const std::string after = ReadFileBytes(file);
    if (after != expected) return ::testing::AssertionFailure() << "no held save landed; the file holds:\n" << after;
    return ::testing::AssertionSuccess();
}

// Whether the settings hold no save: a try that would be due writes nothing, not even into the
// file emptied for it, which any kept save (its keys, or the run record alone) would change.
// The file gets its bytes back after the try.
inline ::testing::AssertionResult RetryWritesNothing(SettingsFile& settings, const std::wstring& file) {
    const std::optional<std::string> bytes = testsupport::ReadFileBytes(file);
    if (!bytes) return ::testing::AssertionFailure() << "the file cannot be read";
    if (!WriteFileBytes(file, "")) return ::testing::AssertionFailure() << "the file cannot be emptied for the try";
    settings.RetryHeld(DueNow());
    const std::string after = ReadFileBytes(file);
    if (!WriteFileBytes(file, *bytes)) return ::testing::AssertionFailure() << "the file's bytes cannot be put back";
    if (!after.empty()) return ::testing::AssertionFailure() << "a held save was written:\n" << after;
    return ::testing::AssertionSuccess();
}

}  // namespace kelvaro::wintest
