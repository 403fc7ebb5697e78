/*
 * Supplies the current time, converts Unix counts to local readings and back, and hands readings
 * to DateTimeFormat for text. Functions that need the present get it from UtcNow, which prefers
 * the clock set by SetClock. Stamps given as text pass through ParseInteger and then join the
 * integer conversions, where the count is held to the date range. The clock and the culture
 * patterns are process-wide state behind one mutex, and readers copy them out before use.
 */
#include "runtime/text/VornDateFormatUtil.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/text/DateTimeFormat.h"

namespace vorn::runtime {

using namespace std::chrono;

namespace {

struct Settings {
    vorn::Mutex mutex;
    std::shared_ptr<const engine::Clock> clock GUARDED_BY(mutex);
    std::string general GUARDED_BY(mutex) = "MM/dd/yyyy HH:mm:ss";
    std::string longTime GUARDED_BY(mutex) = "HH:mm:ss";
};

// Built on the first call; the language makes that initialisation happen once even when threads
// race to it.
Settings& TheSettings() {
    static Settings settings;
    return settings;
}

// The pointer is copied under the lock and the clock is read after it. The copy keeps the clock
// alive if SetClock replaces it meanwhile, and the mutex is not held during the call. A set clock
// counts in milliseconds, so its last three microsecond digits are zero.
UtcDateTime UtcNow() {
    std::shared_ptr<const engine::Clock> clock;
    {
        auto& s = TheSettings();
        vorn::MutexLock lock(s.mutex);
        clock = s.clock;
    }
    if (clock) return UtcDateTime(milliseconds(clock->UtcNowMs()));
    return time_point_cast<microseconds>(system_clock::now());
}

// Returns a copy, since a reference could be changed by SetCulturePatterns once the lock is
// released.
std::string Pattern(std::string Settings::*field) {
    auto& s = TheSettings();
    vorn::MutexLock lock(s.mutex);
    return s.*field;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: " 42 " gives 42, while "42a", blank text and values beyond
    // 64 bits give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The platform's date range, years 1 to 9999; beyond it a count is held at the edge.
int64_t ClampToDateRange(int64_t ms) {
    // The first millisecond of year 1 and the last of year 9999, both in UTC.
    constexpr int64_t kFirst = -62135596800000, kLast = 253402300799999;
    return ms < kFirst ? kFirst : ms > kLast ? kLast : ms;
}

std::string Rounded(double value) {
    return std::to_string(
        static_cast<long long>(std::nearbyint(value)));  // default rounding: halves to even
}

}  // namespace

void VornDateFormatUtil::SetClock(std::shared_ptr<const engine::Clock> clock) {
    auto& s = TheSettings();
    vorn::MutexLock lock(s.mutex);
    s.clock = std::move(clock);
}

void VornDateFormatUtil::SetCulturePatterns(std::string generalDateTime, std::string longTime) {
    auto& s = TheSettings();
    vorn::MutexLock lock(s.mutex);
    s.general = std::move(generalDateTime);
    s.longTime = std::move(longTime);
}

int64_t VornDateFormatUtil::TimeStamp() {
    return duration_cast<milliseconds>(UtcNow().time_since_epoch()).count();
}

double VornDateFormatUtil::GetTimeStamp() {
    return duration<double, std::milli>(UtcNow().time_since_epoch()).count();
}

double VornDateFormatUtil::GetTimeStampSecond() {
    return duration<double>(UtcNow().time_since_epoch()).count();
}

// Rounds where TimeStamp truncates, so the two can differ by one: 1000.6 ms gives "1001" here and
// 1000 there.
std::string VornDateFormatUtil::GetTimeStampStr() {
    return Rounded(GetTimeStamp());
}
std::string VornDateFormatUtil::GetTimeStampStrSecond() {
    return Rounded(GetTimeStampSecond());
}

LocalDateTime VornDateFormatUtil::Now() {
    return TimeZone::Local().ToLocal(UtcNow());
}

int64_t VornDateFormatUtil::ConvertDateTimeToInt(LocalDateTime time) {
    const UtcDateTime instant = TimeZone::Local().ToUtc(time);
    // The ratio makes one unit a ten-thousandth of a second: 1.23456 s after the epoch gives
    // 12345, the rest being cut.
    return duration_cast<duration<int64_t, std::ratio<1, 10000>>>(instant.time_since_epoch())
        .count();
}

std::string VornDateFormatUtil::GetStampFixedLenth(LocalDateTime time, int lenth) {
    const std::string text = std::to_string(ConvertDateTimeToInt(time));
    // Without this check a negative lenth would turn into a huge size_t and return the whole text.
    if (lenth <= 0) return {};
    // Cuts digits without rounding: 17000000001234 at 13 gives "1700000000123". A minus sign takes
    // up one place.
    return text.substr(0, static_cast<size_t>(lenth));
}

std::string VornDateFormatUtil::GetFormatUTCTime() {
    // The UTC zone adds no offset; ToLocal only yields the type that Format takes.
    return DateTimeFormat::Format(TimeZone::Utc().ToLocal(UtcNow()), "yyyy-MM-dd HH:mm:ss.ffffff");
}

LocalDateTime VornDateFormatUtil::ConvertUnixTimeStampToDateTimeLocal(int64_t ms) {
    return ConvertUnixTimeStampToDateTime(ms, TimeZone::Local());
}

LocalDateTime VornDateFormatUtil::ConvertUnixTimeStampToDateTime(
    int64_t ms, const TimeZone& destinationTimeZone) {
    // The clamp must come before the conversion to microseconds, which multiplies by 1000 and
    // could overflow on an extreme count.
    return destinationTimeZone.ToLocal(UtcDateTime(milliseconds(ClampToDateRange(ms))));
}

std::string VornDateFormatUtil::ConvertUnixTimeStampToString(int64_t ms, std::string_view format) {
    const auto local = ConvertUnixTimeStampToDateTimeLocal(ms);
    // The pattern copy lives until the call ends, so the view that Format takes of it stays valid.
    if (format.empty()) return DateTimeFormat::Format(local, Pattern(&Settings::general));
    return DateTimeFormat::Format(local, format);
}

std::optional<LocalDateTime> VornDateFormatUtil::ConvertUnixTimeStampToDateTime(
    std::string_view ms) {
    auto value = ParseInteger(ms);
    if (!value) return std::nullopt;
    return ConvertUnixTimeStampToDateTimeLocal(*value);
}

std::optional<LocalDateTime> VornDateFormatUtil::ConvertUnixTimeStampToDateTimeSecond(
    std::string_view s) {
    auto value = ParseInteger(s);
    if (!value) return std::nullopt;
    // Holding the seconds to this limit keeps the multiplication by 1000 within 64 bits. A larger
    // count still ends up at the edge of the date range, through the clamp further on.
    const int64_t limit = INT64_MAX / 1000;
    return ConvertUnixTimeStampToDateTimeLocal((*value > limit    ? limit
                                                : *value < -limit ? -limit
                                                                  : *value) *
                                               1000);
}

std::optional<std::string> VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(
    std::string_view ms) {
    auto local = ConvertUnixTimeStampToDateTime(ms);
    if (!local) return std::nullopt;
    return DateTimeFormat::Format(*local, Pattern(&Settings::longTime));
}

}  // namespace vorn::runtime
