#pragma once

#include <chrono>
#include <cstdint>

#include "runtime/text/DateTimeTypes.h"

namespace vorn::runtime {

// A zone that date conversions read their offsets from, always the offset in force at the
// instant in question (summer time included). Local follows the process's zone (TZ).
class TimeZone {
public:
    static TimeZone Local() { return TimeZone(Kind::Local, std::chrono::seconds(0)); }
    static TimeZone Utc() { return TimeZone(Kind::Fixed, std::chrono::seconds(0)); }
    static TimeZone FixedOffset(std::chrono::seconds offset) {
        return TimeZone(Kind::Fixed, offset);
    }

    // Local time minus UTC at that instant.
    std::chrono::seconds OffsetAt(UtcDateTime instant) const;
    LocalDateTime ToLocal(UtcDateTime instant) const;
    // A reading in a gap (clocks moved forward) is taken with the offset from before the
    // gap; one that occurs twice (clocks moved back) gives the earlier instant.
    UtcDateTime ToUtc(LocalDateTime reading) const;

private:
    enum class Kind { Local, Fixed };
    TimeZone(Kind kind, std::chrono::seconds offset) : kind_(kind), offset_(offset) {}

    Kind kind_;
    std::chrono::seconds offset_;
};

}  // namespace vorn::runtime
