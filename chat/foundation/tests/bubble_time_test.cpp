/*
 * Checks how chat times turn into bubble text, time tags, day periods and weekday names. The
 * fixture swaps ChatTime's process-wide clock and zone for a manual clock and a fixed UTC+8 zone,
 * so that "now" is chosen by each test, and puts both back afterwards. The summer time test uses
 * the process's TZ variable instead, because a fixed offset cannot show a change of offset within
 * the year.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/utils/ChatTime.h"
#include "chat/foundation/utils/CsdkChatBubbleDateTools.h"
#include "engine/core/Clock.h"

namespace vorn::chat {
namespace {

using Tools = CsdkChatBubbleDateTools;

// Reads the fields as a wall-clock time with no zone applied, so the count since the epoch is the
// value for UTC. Other zones are reached by subtracting their offset.
int64_t UtcMs(int y, int mo, int d, int h, int mi, int s = 0) {
    auto local = DateTimeFields{y, mo, d, h, mi, s, 0}.ToLocal();
    return std::chrono::duration_cast<std::chrono::milliseconds>(local.time_since_epoch()).count();
}

// The process's zone for one test (summer time rules come from the system's zone data).
class ScopedTz {
public:
    explicit ScopedTz(const char* zone) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty means TZ was not set at all, which is restored with unsetenv; a variable set to an
    // empty text is kept apart from that.
    std::optional<std::string> old_;
};

class BubbleTime : public ::testing::Test {
protected:
    // Clock and zone are static in ChatTime, so without this a test's "now" would leak into the
    // next one.
    void TearDown() override {
        ChatTime::SetClock(nullptr);
        ChatTime::SetTimeZone(std::nullopt);
    }
    // Sets "now" to a local time of a fixed UTC+8 zone.
    void NowLocal8(int y, int mo, int d, int h, int mi) {
        // Local 10:00 is stored as 02:00 UTC: 8 * 3600000 ms are taken off, and the fixed zone
        // adds them again.
        clock_ = std::make_shared<engine::ManualClock>(UtcMs(y, mo, d, h, mi) - 8 * 3600000LL);
        ChatTime::SetClock(clock_);
        ChatTime::SetTimeZone(runtime::TimeZone::FixedOffset(std::chrono::hours(8)));
    }
    static int64_t Local8(int y, int mo, int d, int h, int mi) {
        return UtcMs(y, mo, d, h, mi) - 8 * 3600000LL;
    }
    std::shared_ptr<engine::ManualClock> clock_;
};

TEST_F(BubbleTime, BubbleTextTable) {
    struct Case {
        int nowY, nowMo, nowD, nowH, nowMi;
        int y, mo, d, h, mi;
        const char* text;
    };
    // With now at Wednesday 8 May 10:00, 1 May 10:01 is 6 days 23:59 back and still shows a
    // weekday, while 09:59 is 7 days and 1 minute back and shows the date. Month and day are not
    // padded, hours and minutes are, and text for today starts with a space.
    const Case cases[] = {
        {2024, 5, 8, 10, 0, 2024, 5, 8, 9, 5, " 09:05"},
        {2024, 5, 8, 10, 0, 2024, 5, 7, 23, 10, "昨天 23:10"},
        {2024, 5, 8, 10, 0, 2024, 5, 6, 8, 0, "前天 08:00"},
        {2024, 5, 8, 10, 0, 2024, 5, 5, 7, 30, "星期日 07:30"},
        {2024, 5, 8, 10, 0, 2024, 5, 1, 10, 1, "星期三 10:01"},    // just under 7 days
        {2024, 5, 8, 10, 0, 2024, 5, 1, 9, 59, "2024-5-1 09:59"},  // just over
        {2024, 5, 8, 10, 0, 2023, 12, 31, 0, 0, "2023-12-31 00:00"},
        // The last day of the previous month is not "yesterday".
        {2024, 6, 1, 10, 0, 2024, 5, 31, 23, 0, "星期五 23:00"},
    };
    for (const auto& c : cases) {
        NowLocal8(c.nowY, c.nowMo, c.nowD, c.nowH, c.nowMi);
        EXPECT_EQ(Tools::ConvertUnixTimeStampToNow(Local8(c.y, c.mo, c.d, c.h, c.mi)), c.text)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
    }
}

TEST_F(BubbleTime, LocalDatesUseTheOffsetAtTheirInstant) {
    ScopedTz berlin("Europe/Berlin");
    ChatTime::SetTimeZone(std::nullopt);  // the device's zone
    // Winter: +1. Summer: +2 (the offset of 1970 would say +1 all year).
    auto winter =
        DateTimeFields::From(Tools::ConvertUnixTimeStampToDateTimeLocal(UtcMs(2024, 1, 10, 8, 5)));
    EXPECT_EQ(winter.hour, 9);
    auto summer =
        DateTimeFields::From(Tools::ConvertUnixTimeStampToDateTimeLocal(UtcMs(2024, 7, 1, 7, 5)));
    // 07:05 UTC plus two hours is 09:05.
    EXPECT_EQ(summer.hour, 9);
    EXPECT_EQ(summer.minute, 5);
    // A zone given by the caller wins over the process's zone, so the hour stays 7.
    auto utc = DateTimeFields::From(
        Tools::ConvertUnixTimeStampToDateTime(UtcMs(2024, 7, 1, 7, 5), runtime::TimeZone::Utc()));
    EXPECT_EQ(utc.hour, 7);

    // Now is 10:00 in Berlin and the message is from 09:05 the same day, so the text has no day
    // word.
    auto clock = std::make_shared<engine::ManualClock>(UtcMs(2024, 7, 1, 8, 0));
    ChatTime::SetClock(clock);
    EXPECT_EQ(Tools::ConvertUnixTimeStampToNow(UtcMs(2024, 7, 1, 7, 5)), " 09:05");
    // The zone plays no part in the raw timestamp.
    EXPECT_EQ(Tools::TimeStamp(), UtcMs(2024, 7, 1, 8, 0));
}

TEST_F(BubbleTime, TagsSecondsAndPeriods) {
    NowLocal8(2024, 5, 8, 10, 0);
    int64_t a = Local8(2024, 5, 8, 9, 5) + 7000;
    // The tag appears only when the gap is more than the given minutes: 300001 ms gives one,
    // exactly 300000 ms does not. Its parts are not padded, hence 9:5:7 for 09:05:07.
    EXPECT_EQ(Tools::ConvertUnixTimeStampToTimeTagLocal(a, a - 5 * 60000 - 1, 5).value_or("-"),
              "9:5:7");
    EXPECT_FALSE(Tools::ConvertUnixTimeStampToTimeTagLocal(a, a - 5 * 60000, 5).has_value());
    // This call takes seconds, unlike the others here, so the clock's milliseconds are divided
    // first.
    EXPECT_EQ(Tools::ConverUnixTimeStatpByNow(clock_->UtcNowMs() / 1000 - 90), 90);

    struct Period {
        int hour, minute;
        const char* text;  // null: none
    };
    // The rows sit on both sides of each border. 0:00 still counts as evening, 5:00 as early
    // morning and 18:00 as afternoon, but 12:00 already belongs to the afternoon.
    const Period periods[] = {{0, 0, "晚上"},   {0, 1, "凌晨"},   {5, 0, "凌晨"},  {5, 1, "上午"},
                              {11, 59, "上午"}, {12, 0, "下午"},  {18, 0, "下午"}, {18, 1, "晚上"},
                              {23, 59, "晚上"}, {24, 0, nullptr}, {-1, 0, nullptr}};
    for (const auto& p : periods) {
        auto text = Tools::getPeriodOfTime(p.hour, p.minute);
        if (p.text) {
            EXPECT_EQ(text.value_or("-"), p.text) << p.hour << ":" << p.minute;
        } else {
            EXPECT_FALSE(text.has_value()) << p.hour << ":" << p.minute;
        }
    }
    EXPECT_EQ(Tools::weekDaystr(0), "星期日");
    EXPECT_EQ(Tools::weekDaystr(6), "星期六");
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(Tools::GuidDefault().size(), 36u);
}

}  // namespace
}  // namespace vorn::chat
