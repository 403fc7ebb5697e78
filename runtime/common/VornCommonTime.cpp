/*
 * Exposes clock readings and timestamp conversions, nearly all by forwarding to
 * VornDateFormatUtil. Only the local timestamp is computed here, from the current time and the
 * zone offset.
 */
#include <chrono>

#include "runtime/common/VornCommon.h"
#include "runtime/text/TimeZone.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::runtime {

int64_t VornCommon::GetUtcTime() {
    return VornDateFormatUtil::TimeStamp();
}

int64_t VornCommon::GetLocalTimestamp() {
    int64_t now = VornDateFormatUtil::TimeStamp();
    // The offset is looked up for this very instant, so daylight saving is taken into account. At
    // two hours ahead of UTC the result is now + 7200000. The sum is a shifted clock value and no
    // longer a true Unix time, so it should not be mixed with GetUtcTime.
    auto offset = TimeZone::Local().OffsetAt(UtcDateTime(std::chrono::milliseconds(now)));
    return now + std::chrono::duration_cast<std::chrono::milliseconds>(offset).count();
}

double VornCommon::GetTimeStamp() {
    return VornDateFormatUtil::GetTimeStamp();
}
double VornCommon::GetTimeStampSecond() {
    return VornDateFormatUtil::GetTimeStampSecond();
}
std::string VornCommon::GetTimeStampStr() {
    return VornDateFormatUtil::GetTimeStampStr();
}
std::string VornCommon::GetTimeStampStrSecond() {
    return VornDateFormatUtil::GetTimeStampStrSecond();
}
std::string VornCommon::GetFormatUTCTime() {
    return VornDateFormatUtil::GetFormatUTCTime();
}

// The optional is passed on as received, so callers must check it before use.
std::optional<LocalDateTime> VornCommon::ConvertUnixTimeStampToDateTime(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTime(strTimestamp);
}

std::optional<LocalDateTime> VornCommon::ConvertUnixTimeStampToDateTimeSecond(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTimeSecond(strTimestamp);
}

std::optional<std::string> VornCommon::ConvertUnixTimeStampToDateTimeString(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(strTimestamp);
}

}  // namespace vorn::runtime
