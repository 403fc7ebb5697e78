#include "chat/foundation/utils/ChatTime.h"

#include <chrono>
#include <mutex>

#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

std::mutex& Mutex() {
    static std::mutex m;  // guards Zone()
    return m;
}

std::optional<runtime::TimeZone>& ZoneSlot() {
    static std::optional<runtime::TimeZone> zone;
    return zone;
}

}  // namespace

void ChatTime::SetClock(std::shared_ptr<const engine::Clock> clock) {
    runtime::VornDateFormatUtil::SetClock(std::move(clock));
}

void ChatTime::SetTimeZone(std::optional<runtime::TimeZone> zone) {
    std::lock_guard lock(Mutex());
    ZoneSlot() = zone;
}

int64_t ChatTime::UtcNowMs() {
    return runtime::VornDateFormatUtil::TimeStamp();
}

runtime::TimeZone ChatTime::Zone() {
    std::lock_guard lock(Mutex());
    return ZoneSlot().value_or(runtime::TimeZone::Local());
}

runtime::LocalDateTime ChatTime::ToLocal(int64_t utcMs) {
    return Zone().ToLocal(runtime::UtcDateTime(std::chrono::milliseconds(utcMs)));
}

}  // namespace vorn::chat
