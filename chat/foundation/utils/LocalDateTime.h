#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace vorn::chat {

// A calendar date and clock time without a zone (proleptic Gregorian, years 1 to 9999).
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    // Milliseconds from 1970-01-01 00:00 to this clock time, read as if both were in one
    // zone: differences and ordering of wall-clock times.
    int64_t WallMs() const;
    static LocalDateTime FromWallMs(int64_t ms);
    // 0 Sunday .. 6 Saturday.
    int DayOfWeek() const;
    LocalDateTime AddMs(int64_t ms) const { return FromWallMs(WallMs() + ms); }

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    bool IsValid() const;

    // "yyyy-MM-dd HH:mm:ss".
    std::string ToText() const;

    auto operator<=>(const LocalDateTime&) const = default;
};

}  // namespace vorn::chat
