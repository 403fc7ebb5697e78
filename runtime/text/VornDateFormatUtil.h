#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text/TimeZone.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::runtime {

// Unix time stamps and their local dates. Every stamp is a true count since 1970-01-01 UTC,
// and every local date uses the zone's offset at that instant, in any zone.
class VornDateFormatUtil {
public:
    // The wall clock read by the "now" functions; null: the system clock. Any thread.
    static void SetClock(std::shared_ptr<const engine::Clock> clock);

    // Milliseconds, truncated.
    static int64_t TimeStamp();
    static double GetTimeStamp();
    static double GetTimeStampSecond();
    // Rounded to whole numbers (halves to even), in decimal.
    static std::string GetTimeStampStr();
    static std::string GetTimeStampStrSecond();

    // The local clock reading of now.
    static LocalDateTime Now();
    // 100-microsecond units from the Unix epoch to the instant of the local reading.
    static int64_t ConvertDateTimeToInt(LocalDateTime time);
    // The first lenth digits of ConvertDateTimeToInt; with Now() and 13 the chat HTTP
    // "Timestamp" header, the Unix time in whole milliseconds. A lenth beyond the text's
    // length gives the whole text.
    static std::string GetStampFixedLenth(LocalDateTime time, int lenth);
    // UTC now as "yyyy-MM-dd HH:mm:ss.ffffff".
    static std::string GetFormatUTCTime();

    static LocalDateTime ConvertUnixTimeStampToDateTimeLocal(int64_t milliseconds);
    static LocalDateTime ConvertUnixTimeStampToDateTime(int64_t milliseconds,
                                                        const TimeZone& destinationTimeZone);
    // In the given format, or the culture's general form when format is empty.
    static std::string ConvertUnixTimeStampToString(int64_t milliseconds,
                                                    std::string_view format = {});
    // Decimal text of milliseconds (or seconds); nothing for text that is not an integer.
    static std::optional<LocalDateTime> ConvertUnixTimeStampToDateTime(
        std::string_view milliseconds);
    static std::optional<LocalDateTime> ConvertUnixTimeStampToDateTimeSecond(
        std::string_view seconds);
    // The local time of day in the culture's long time form.
    static std::optional<std::string> ConvertUnixTimeStampToDateTimeString(
        std::string_view milliseconds);

    // The culture's patterns (invariant culture by default: "MM/dd/yyyy HH:mm:ss", "HH:mm:ss").
    static void SetCulturePatterns(std::string generalDateTime, std::string longTime);
};

}  // namespace vorn::runtime
