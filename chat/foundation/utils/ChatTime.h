#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "chat/foundation/utils/DateTimeFields.h"
#include "runtime/text/TimeZone.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

// Where the chat foundation reads "now" and its local zone: the runtime's wall clock
// (VornDateFormatUtil's, the system clock unless set) and the device's zone unless the host
// or a test sets another. Every local time uses the zone's offset at its own instant.
// Any thread.
class ChatTime {
public:
    // The runtime's wall clock (null: the system clock).
    static void SetClock(std::shared_ptr<const engine::Clock> clock);
    // Nothing: the device's zone.
    static void SetTimeZone(std::optional<runtime::TimeZone> zone);

    static int64_t UtcNowMs();
    static runtime::TimeZone Zone();
    static runtime::LocalDateTime ToLocal(int64_t utcMs);
    static DateTimeFields LocalFields(int64_t utcMs) {
        return DateTimeFields::From(ToLocal(utcMs));
    }
    static DateTimeFields LocalNow() { return LocalFields(UtcNowMs()); }
};

}  // namespace vorn::chat
