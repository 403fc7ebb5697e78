#pragma once

#include <cstdint>
#include <memory>

#include "chat/foundation/utils/LocalDateTime.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

// A time zone: the offset from UTC in force at an instant, so that summer time applies to
// the dates it covers.
class TimeZoneInfo {
public:
    virtual ~TimeZoneInfo() = default;
    // Local time = UTC + offset, at that instant.
    virtual int64_t OffsetMsAt(int64_t utcMs) const = 0;

    LocalDateTime ToLocal(int64_t utcMs) const {
        return LocalDateTime::FromWallMs(utcMs + OffsetMsAt(utcMs));
    }

    static std::shared_ptr<const TimeZoneInfo> Utc();
    static std::shared_ptr<const TimeZoneInfo> Fixed(int offsetMinutes);
    // The device's zone as the operating system reports it for each instant.
    static std::shared_ptr<const TimeZoneInfo> SystemLocal();
};

// The clock and the zone the chat foundation reads "now" and local times from: the real
// clock and the device's zone unless a test or the host sets others. Any thread (one lock).
class ChatTime {
public:
    // Null restores the default.
    static void SetClock(std::shared_ptr<const engine::Clock> clock);
    static void SetTimeZone(std::shared_ptr<const TimeZoneInfo> zone);

    static int64_t UtcNowMs();
    static std::shared_ptr<const TimeZoneInfo> Zone();
    static LocalDateTime LocalNow();
    static LocalDateTime ToLocal(int64_t utcMs);
};

}  // namespace vorn::chat
