#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "runtime/text/TimeZone.h"

namespace vorn::chat {

// The calendar fields of a local clock reading (runtime::LocalDateTime), for texts and
// checks that work field by field.
struct DateTimeFields {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    static DateTimeFields From(runtime::LocalDateTime t);
    // Only for valid fields.
    runtime::LocalDateTime ToLocal() const;
    // 0 Sunday .. 6 Saturday.
    int DayOfWeek() const;
    bool IsValid() const;
    // "yyyy-MM-dd HH:mm:ss".
    std::string ToText() const;

    static int DaysInMonth(int year, int month);

    auto operator<=>(const DateTimeFields&) const = default;
};

}  // namespace vorn::chat
