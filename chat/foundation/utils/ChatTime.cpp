#include "chat/foundation/utils/ChatTime.h"

#include <ctime>
#include <mutex>

#include "engine/core/Clock.h"

namespace vorn::chat {
namespace {

class FixedZone final : public TimeZoneInfo {
public:
    explicit FixedZone(int minutes) : offsetMs_(int64_t{minutes} * 60000) {}
    int64_t OffsetMsAt(int64_t) const override { return offsetMs_; }

private:
    int64_t offsetMs_;
};

class SystemZone final : public TimeZoneInfo {
public:
    int64_t OffsetMsAt(int64_t utcMs) const override {
        time_t seconds = static_cast<time_t>(utcMs / 1000 - (utcMs % 1000 < 0 ? 1 : 0));
        std::tm local{};
        if (!localtime_r(&seconds, &local)) return 0;
        return static_cast<int64_t>(local.tm_gmtoff) * 1000;
    }
};

struct State {
    std::mutex mutex;  // guards clock and zone
    std::shared_ptr<const engine::Clock> clock;
    std::shared_ptr<const TimeZoneInfo> zone;
};

State& TheState() {
    static State* s = new State();  // read by logging threads until the process ends
    return *s;
}

std::shared_ptr<const engine::Clock> DefaultClock() {
    static auto clock = std::make_shared<const engine::RealClock>();
    return clock;
}

std::shared_ptr<const engine::Clock> CurrentClock() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.clock ? s.clock : DefaultClock();
}

}  // namespace

std::shared_ptr<const TimeZoneInfo> TimeZoneInfo::Utc() {
    static auto zone = std::make_shared<const FixedZone>(0);
    return zone;
}

std::shared_ptr<const TimeZoneInfo> TimeZoneInfo::Fixed(int offsetMinutes) {
    return std::make_shared<const FixedZone>(offsetMinutes);
}

std::shared_ptr<const TimeZoneInfo> TimeZoneInfo::SystemLocal() {
    static auto zone = std::make_shared<const SystemZone>();
    return zone;
}

void ChatTime::SetClock(std::shared_ptr<const engine::Clock> clock) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

void ChatTime::SetTimeZone(std::shared_ptr<const TimeZoneInfo> zone) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.zone = std::move(zone);
}

int64_t ChatTime::UtcNowMs() { return CurrentClock()->UtcNowMs(); }

std::shared_ptr<const TimeZoneInfo> ChatTime::Zone() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.zone ? s.zone : TimeZoneInfo::SystemLocal();
}

LocalDateTime ChatTime::LocalNow() { return ToLocal(UtcNowMs()); }

LocalDateTime ChatTime::ToLocal(int64_t utcMs) { return Zone()->ToLocal(utcMs); }

}  // namespace vorn::chat
