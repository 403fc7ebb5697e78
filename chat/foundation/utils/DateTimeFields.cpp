/*
 * Converts between a local time point and separate calendar fields with the C++20 chrono calendar
 * types, and answers questions about those fields. From splits a time point and ToLocal joins the
 * parts again, so valid fields survive the round trip to the millisecond. The conversions check
 * nothing themselves: IsValid, which takes its day limit from DaysInMonth, has to hold before
 * ToLocal or DayOfWeek is used.
 */
#include "chat/foundation/utils/DateTimeFields.h"

#include <chrono>
#include <cstdio>

namespace vorn::chat {

using namespace std::chrono;

DateTimeFields DateTimeFields::From(runtime::LocalDateTime t) {
    // Floor, unlike truncation, keeps the time of day non-negative before 1970: one hour before
    // the epoch gives day -1 and 23:00.
    auto days = floor<std::chrono::days>(t);
    year_month_day ymd{days};
    hh_mm_ss hms{floor<milliseconds>(t - days)};
    DateTimeFields f;
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    f.hour = static_cast<int>(hms.hours().count());
    f.minute = static_cast<int>(hms.minutes().count());
    f.second = static_cast<int>(hms.seconds().count());
    f.millisecond = static_cast<int>(hms.subseconds().count());
    return f;
}

runtime::LocalDateTime DateTimeFields::ToLocal() const {
    local_days d{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                 std::chrono::day(static_cast<unsigned>(day))};
    return runtime::LocalDateTime(d) + hours(hour) + minutes(minute) + seconds(second) +
           milliseconds(millisecond);
}

int DateTimeFields::DayOfWeek() const {
    weekday wd{
        local_days{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                   std::chrono::day(static_cast<unsigned>(day))}};
    return static_cast<int>(wd.c_encoding());
}

int DateTimeFields::DaysInMonth(int y, int m) {
    if (m < 1 || m > 12) return 0;
    // The last day follows the leap rule of y, so February gives 28 or 29.
    auto last =
        std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) / std::chrono::last;
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool DateTimeFields::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

std::string DateTimeFields::ToText() const {
    char buf[40];
    // Milliseconds are left out, so two different readings can give the same text.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

}  // namespace vorn::chat
