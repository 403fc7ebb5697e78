/*
 * Forwards each time-stamp call unchanged to VornDateFormatUtil, so the game-facing class holds no
 * clock or format logic of its own.
 */
#include "chat/data/send/DBDataTools.h"

#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {

using runtime::VornDateFormatUtil;

int64_t DBDataTools::TimeStamp() {
    return VornDateFormatUtil::TimeStamp();
}

double DBDataTools::GetTimeStamp() {
    return VornDateFormatUtil::GetTimeStamp();
}

std::string DBDataTools::GetTimeStampStr() {
    return VornDateFormatUtil::GetTimeStampStr();
}

std::string DBDataTools::ConvertUnixTimeStampToString(int64_t milliseconds,
                                                      std::string_view format) {
    return VornDateFormatUtil::ConvertUnixTimeStampToString(milliseconds, format);
}

// The empty optional for unreadable text is passed on as it is, so callers must test the result
// before using it.
std::optional<std::string> DBDataTools::ConvertUnixTimeStampToDateTimeString(
    std::string_view milliseconds) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(milliseconds);
}

std::optional<runtime::LocalDateTime> DBDataTools::ConvertUnixTimeStampToDateTime(
    std::string_view milliseconds) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTime(milliseconds);
}

}  // namespace vorn::chat
