#include "runtime/text/TimeZone.h"

#include <ctime>

namespace vorn::runtime {

using namespace std::chrono;

seconds TimeZone::OffsetAt(UtcDateTime instant) const {
    if (kind_ == Kind::Fixed) return offset_;
    const std::time_t t =
        static_cast<std::time_t>(floor<seconds>(instant).time_since_epoch().count());
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return seconds(0);
    return seconds(tm.tm_gmtoff);
}

LocalDateTime TimeZone::ToLocal(UtcDateTime instant) const {
    return LocalDateTime((instant + OffsetAt(instant)).time_since_epoch());
}

UtcDateTime TimeZone::ToUtc(LocalDateTime reading) const {
    const UtcDateTime asIfUtc(reading.time_since_epoch());
    if (kind_ == Kind::Fixed) return asIfUtc - offset_;
    // Offsets around the reading: the one a day before and a day after bound any change.
    const seconds before = OffsetAt(asIfUtc - hours(24));
    const seconds after = OffsetAt(asIfUtc + hours(24));
    const UtcDateTime early = asIfUtc - before, late = asIfUtc - after;
    if (OffsetAt(early) == before) return early;  // valid with the earlier offset
    if (OffsetAt(late) == after) return late;
    return early;  // in a gap
}

}  // namespace vorn::runtime
