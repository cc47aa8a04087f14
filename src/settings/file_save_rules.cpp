#include "settings/file_save_rules.h"

#include <cstdint>

namespace kelvaro {

std::wstring SaveLockName(std::wstring_view foldedPath) {
    // 64-bit FNV-1a over the path's UTF-16 units, low byte first.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const wchar_t unit : foldedPath) {
        for (const unsigned byte : {static_cast<unsigned>(unit) & 0xFFu, (static_cast<unsigned>(unit) >> 8) & 0xFFu}) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    std::wstring name = L"Global\\Kelvaro.SettingsSave.";
    for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace kelvaro
