#include "chat/foundation/utils/CsdkChatBubbleDateTools.h"

#include <cstdio>

#include "chat/foundation/utils/VornUuidUtils.h"

namespace vorn::chat {
namespace {

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

int64_t CsdkChatBubbleDateTools::TimeStamp() { return ChatTime::UtcNowMs(); }

LocalDateTime CsdkChatBubbleDateTools::ConvertUnixTimeStampToDateTimeLocal(int64_t timestampMs) {
    return ChatTime::ToLocal(timestampMs);
}

LocalDateTime CsdkChatBubbleDateTools::ConvertUnixTimeStampToDateTime(int64_t timestampMs,
                                                                      const TimeZoneInfo& zone) {
    return zone.ToLocal(timestampMs);
}

std::optional<std::string> CsdkChatBubbleDateTools::ConvertUnixTimeStampToTimeTagLocal(
    int64_t timestampMs, int64_t destTimeStampMs, int distanceMinute) {
    LocalDateTime t = ChatTime::ToLocal(timestampMs);
    LocalDateTime dest = ChatTime::ToLocal(destTimeStampMs);
    if (t.WallMs() - dest.WallMs() > int64_t{distanceMinute} * 60000) {
        return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
               std::to_string(t.second);
    }
    return std::nullopt;
}

int CsdkChatBubbleDateTools::ConverUnixTimeStatpByNow(int64_t timestampSeconds) {
    LocalDateTime t = ChatTime::ToLocal(timestampSeconds * 1000);
    LocalDateTime now = ChatTime::LocalNow();
    return static_cast<int>((now.WallMs() - t.WallMs()) / 1000);
}

std::string CsdkChatBubbleDateTools::ConvertUnixTimeStampToNow(int64_t timestampMs) {
    LocalDateTime now = ChatTime::LocalNow();
    LocalDateTime t = ChatTime::ToLocal(timestampMs);
    std::string clock = TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
    if (now.year == t.year && now.month == t.month) {
        if (now.day == t.day) return " " + clock;
        if (now.day == t.day + 1) return "昨天 " + clock;
        if (now.day == t.day + 2) return "前天 " + clock;
    }
    std::string dayPart;
    if (now.WallMs() - t.WallMs() < int64_t{7} * 86400000) {
        dayPart = weekDaystr(t.DayOfWeek());
    } else {
        dayPart = std::to_string(t.year) + "-" + std::to_string(t.month) + "-" +
                  std::to_string(t.day);
    }
    return dayPart + " " + clock;
}

std::string CsdkChatBubbleDateTools::weekDaystr(int dayOfWeek) {
    static const char* const kDays[] = {"星期日", "星期一", "星期二", "星期三",
                                        "星期四", "星期五", "星期六"};
    if (dayOfWeek < 0 || dayOfWeek > 6) return {};
    return kDays[dayOfWeek];
}

std::optional<std::string> CsdkChatBubbleDateTools::getPeriodOfTime(int time, int minute) {
    int m = time * 60 + minute;
    if (m >= 1 && m <= 300) return "凌晨";
    if (m >= 301 && m <= 719) return "上午";
    if (m >= 720 && m <= 1080) return "下午";
    if ((m >= 1081 && m <= 1439) || m == 0) return "晚上";
    return std::nullopt;
}

std::string CsdkChatBubbleDateTools::GuidDefault() { return VornUuidUtils::Default(); }

}  // namespace vorn::chat
