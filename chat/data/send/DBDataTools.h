#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text/TimeZone.h"

namespace vorn::chat {

// Time-stamp helpers offered to the game, on the runtime's wall clock. Local dates use the
// device zone's offset at each instant. Any thread.
class DBDataTools {
public:
    // UTC milliseconds since 1970-01-01: truncated, with fractions, rounded as decimal text.
    static int64_t TimeStamp();
    static double GetTimeStamp();
    static std::string GetTimeStampStr();
    // The local date and time of a stamp in milliseconds, written with the format (the
    // culture's general form when it is empty).
    static std::string ConvertUnixTimeStampToString(int64_t milliseconds,
                                                    std::string_view format = {});
    // From the decimal text of milliseconds: the local time in the culture's long time form,
    // and the local date and time; nothing for text that is not an integer.
    static std::optional<std::string> ConvertUnixTimeStampToDateTimeString(
        std::string_view milliseconds);
    static std::optional<runtime::LocalDateTime> ConvertUnixTimeStampToDateTime(
        std::string_view milliseconds);
};

}  // namespace vorn::chat
