#include "win/system_clock.h"

#include <windows.h>

namespace kelvaro::win {
namespace {

constexpr int64_t kFileTimePerMs = kFileTimePerSecond / 1000;

}  // namespace

ClockReading SystemClockNow() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // A clock before 1970 is no clock this program runs under; the division keeps it whole.
    const int64_t ms = (ticks - kFileTimeAt1970) / kFileTimePerMs;
    return {ms / 1000, static_cast<uint32_t>(ms % 1000)};
}

}  // namespace kelvaro::win
