#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/utils/ChatTime.h"
#include "runtime/text/TimeZone.h"

namespace vorn::chat {

// Time texts of chat bubbles. "Now" and the local zone come from ChatTime; every local date
// uses the zone's offset at its own instant. Stateless; any thread.
class CsdkChatBubbleDateTools {
public:
    // The current UTC time in milliseconds.
    static int64_t TimeStamp();
    static runtime::LocalDateTime ConvertUnixTimeStampToDateTimeLocal(int64_t timestampMs);
    static runtime::LocalDateTime ConvertUnixTimeStampToDateTime(int64_t timestampMs,
                                                                 const runtime::TimeZone& zone);
    // "H:M:S" of the first stamp (no leading zeros) when it is more than distanceMinute
    // minutes after the second; otherwise nothing.
    static std::optional<std::string> ConvertUnixTimeStampToTimeTagLocal(int64_t timestampMs,
                                                                         int64_t destTimeStampMs,
                                                                         int distanceMinute);
    // Whole seconds from the moment (a stamp in seconds) to now, truncated.
    static int ConverUnixTimeStatpByNow(int64_t timestampSeconds);
    // " 09:05" today, "昨天 23:10", "前天 08:00", a week-day within 7 days, else "2023-5-7 09:05".
    static std::string ConvertUnixTimeStampToNow(int64_t timestampMs);
    // 0 Sunday .. 6 Saturday.
    static std::string weekDaystr(int dayOfWeek);
    // The part of the day for an hour and minute; nothing outside the day.
    static std::optional<std::string> getPeriodOfTime(int time, int minute);
    static std::string GuidDefault();
};

}  // namespace vorn::chat
