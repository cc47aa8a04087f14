// A time of day, as the schedule's fields set it and as the local clock shows it.
#pragma once

#include <cstdint>

namespace kelvaro {

struct TimeOfDay {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

}  // namespace kelvaro
