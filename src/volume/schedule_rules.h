// What the schedule's three time fields mean, and the local time a tick compares them with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvaro {

struct TimeOfDay {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Gives the time the hour, minute and second fields set. While all three are blank (empty,
// or nothing but white space 0x09..0x0D, 0x20 and the full-width space A1A1) no time is set:
// nullopt, and the schedule does not fire. Once any of them holds anything else, each is read
// with TextToInt, so "7", "", "" is 07:00:00 and "0", "", "" is midnight.
std::optional<TimeOfDay> ScheduledTimeOf(std::string_view hour, std::string_view minute,
                                         std::string_view second);

}  // namespace kelvaro
