/*
 * Turns UTC stamps into the local times and short labels shown beside chat messages. Stamps are
 * first converted to local readings through ChatTime, then split into fields for the text or
 * subtracted for the distance. The choice of label therefore follows the wall clock the user sees,
 * not elapsed UTC time. Most stamps are in milliseconds, but ConverUnixTimeStatpByNow takes
 * seconds.
 */
#include "chat/foundation/utils/CsdkChatBubbleDateTools.h"

#include <chrono>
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

int64_t CsdkChatBubbleDateTools::TimeStamp() {
    return ChatTime::UtcNowMs();
}

runtime::LocalDateTime CsdkChatBubbleDateTools::ConvertUnixTimeStampToDateTimeLocal(
    int64_t timestampMs) {
    return ChatTime::ToLocal(timestampMs);
}

runtime::LocalDateTime CsdkChatBubbleDateTools::ConvertUnixTimeStampToDateTime(
    int64_t timestampMs, const runtime::TimeZone& zone) {
    return zone.ToLocal(runtime::UtcDateTime(std::chrono::milliseconds(timestampMs)));
}

namespace {
// Wall-clock milliseconds between two local readings.
int64_t WallMsBetween(runtime::LocalDateTime later, runtime::LocalDateTime earlier) {
    // Each reading already includes its own zone offset, so a clock change between them counts in
    // the result: 23 real hours across a one-hour spring change give 24 hours here.
    return std::chrono::duration_cast<std::chrono::milliseconds>(later - earlier).count();
}
}  // namespace

std::optional<std::string> CsdkChatBubbleDateTools::ConvertUnixTimeStampToTimeTagLocal(
    int64_t timestampMs, int64_t destTimeStampMs, int distanceMinute) {
    auto t = ChatTime::ToLocal(timestampMs);
    auto dest = ChatTime::ToLocal(destTimeStampMs);
    // Widening to 64 bits before multiplying keeps a large distance from overflowing int. The
    // comparison is strict: with a distance of 5, a gap of 300000 ms gives nothing and 300001 ms
    // gives a tag.
    if (WallMsBetween(t, dest) > int64_t{distanceMinute} * 60000) {
        auto f = DateTimeFields::From(t);
        return std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" +
               std::to_string(f.second);
    }
    return std::nullopt;
}

int CsdkChatBubbleDateTools::ConverUnixTimeStatpByNow(int64_t timestampSeconds) {
    auto t = ChatTime::ToLocal(timestampSeconds * 1000);
    auto now = ChatTime::ToLocal(ChatTime::UtcNowMs());
    // Division drops the fraction toward zero, so 1999 ms gives 1. A stamp in the future gives a
    // negative count or zero.
    return static_cast<int>(WallMsBetween(now, t) / 1000);
}

std::string CsdkChatBubbleDateTools::ConvertUnixTimeStampToNow(int64_t timestampMs) {
    auto nowLocal = ChatTime::ToLocal(ChatTime::UtcNowMs());
    auto tLocal = ChatTime::ToLocal(timestampMs);
    auto now = DateTimeFields::From(nowLocal);
    auto t = DateTimeFields::From(tLocal);
    std::string clock = TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
    if (now.year == t.year && now.month == t.month) {
        if (now.day == t.day) return " " + clock;
        if (now.day == t.day + 1) return "昨天 " + clock;
        if (now.day == t.day + 2) return "前天 " + clock;
    }
    std::string dayPart;
    // The limit is strict: a gap of exactly 604800000 ms is written as a date, and one millisecond
    // less still gets a week-day.
    if (WallMsBetween(nowLocal, tLocal) < int64_t{7} * 86400000) {
        dayPart = weekDaystr(t.DayOfWeek());
    } else {
        dayPart =
            std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day);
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
    // Both arguments fold into minutes since midnight, and the ranges below meet without gaps.
    // 5:00 is 300 and still 凌晨, 5:01 is 301 and 上午, 18:00 is 1080 and still 下午. Midnight itself is
    // 0 and belongs to 晚上. Only the sum is checked, so 1 and 75 give 135, which is 凌晨.
    int m = time * 60 + minute;
    if (m >= 1 && m <= 300) return "凌晨";
    if (m >= 301 && m <= 719) return "上午";
    if (m >= 720 && m <= 1080) return "下午";
    if ((m >= 1081 && m <= 1439) || m == 0) return "晚上";
    return std::nullopt;
}

std::string CsdkChatBubbleDateTools::GuidDefault() {
    return VornUuidUtils::Default();
}

}  // namespace vorn::chat
