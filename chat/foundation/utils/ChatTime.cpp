/*
 * Keeps one process-wide zone override behind a mutex and passes clock changes and reads on to the
 * runtime's VornDateFormatUtil, which holds the clock.
 */
#include "chat/foundation/utils/ChatTime.h"

#include <chrono>

#include "engine/core/ThreadSafety.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

vorn::Mutex& Mutex() {
    static vorn::Mutex m;
    return m;
}

// The reference outlives the call but not its protection, so a caller keeps Mutex() locked while
// using it.
std::optional<runtime::TimeZone>& ZoneSlot() REQUIRES(Mutex()) {
    static std::optional<runtime::TimeZone> zone;
    return zone;
}

}  // namespace

void ChatTime::SetClock(std::shared_ptr<const engine::Clock> clock) {
    runtime::VornDateFormatUtil::SetClock(std::move(clock));
}

void ChatTime::SetTimeZone(std::optional<runtime::TimeZone> zone) {
    vorn::MutexLock lock(Mutex());
    ZoneSlot() = zone;
}

int64_t ChatTime::UtcNowMs() {
    return runtime::VornDateFormatUtil::TimeStamp();
}

runtime::TimeZone ChatTime::Zone() {
    vorn::MutexLock lock(Mutex());
    // The zone is returned by value, so ToLocal converts after the lock is released.
    return ZoneSlot().value_or(runtime::TimeZone::Local());
}

runtime::LocalDateTime ChatTime::ToLocal(int64_t utcMs) {
    return Zone().ToLocal(runtime::UtcDateTime(std::chrono::milliseconds(utcMs)));
}

}  // namespace vorn::chat
