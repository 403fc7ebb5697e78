/*
 * Pins the date, string and UUID helpers to known results. The date tests replace the helper's
 * clock with a manual one through the fixture and switch the process's zone with a scoped guard,
 * so a row's UTC count and zone decide the local text. Both are process-wide state: the fixture
 * resets the clock after a test and the guard restores TZ, so these tests must not run side by
 * side in one process. The string tests set a shared random seed to repeat a sequence, while the
 * pattern and UUID tests need no setup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Clock.h"
#include "runtime/text/DateTimeFormat.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "runtime/text/VornStringUtil.h"
#include "runtime/text/VornUuidUtility.h"

using namespace vorn::runtime;
using namespace std::chrono;
using vorn::engine::ManualClock;

namespace {

// Sets the process's zone for one test and puts the old one back.
class ScopedZone {
public:
    // The old value is copied into a string before setenv, since the pointer from getenv may
    // dangle once the environment changes. tzset makes the C library read TZ again; without it the
    // old zone could stay in force.
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Runs on a failed ASSERT or a skip as well, because those leave the test body by a plain
    // return.
    ~ScopedZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset, which differs from TZ set to an empty string: the first has to be
    // undone with unsetenv.
    std::optional<std::string> old_;
};

bool HaveZone(const std::string& zone) {
    return std::filesystem::exists("/usr/share/zoneinfo/" + zone);
}

class DateFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<ManualClock>();
        VornDateFormatUtil::SetClock(clock_);
    }
    void TearDown() override { VornDateFormatUtil::SetClock(nullptr); }
    std::shared_ptr<ManualClock> clock_;
};

std::string Text(LocalDateTime t, const char* format = "yyyy-MM-dd HH:mm:ss") {
    return DateTimeFormat::Format(t, format);
}

// Builds a wall-clock reading with no zone attached, so it can also name a time that the local
// clock skips or shows twice; the conversion under test has to resolve that.
LocalDateTime Reading(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return LocalDateTime(local_days(year(y) / mo / d).time_since_epoch() + hours(h) + minutes(mi) +
                         seconds(s));
}

}  // namespace

// Stamps are true Unix milliseconds, and Unix times become local dates with the offset in
// force at that instant: summer time, and zones whose offset changed since 1970 (Apia moved
// from -11 to +13).
TEST_F(DateFormatTest, StampsAndLocalDatesInEveryZone) {
    // The zero rows need the offset of 1970 and not a present one. The last row carries 123 ms,
    // which the local text drops but the stamps must keep. The other 2026 rows are noon UTC in
    // winter or summer.
    struct Case {
        const char* zone;
        int64_t utcMs;
        const char* local;
    } cases[] = {
        {"UTC", 1768478400000, "2026-01-15 12:00:00"},
        {"Europe/Berlin", 1768478400000, "2026-01-15 13:00:00"},
        {"Europe/Berlin", 1784116800000, "2026-07-15 14:00:00"},
        {"Europe/Berlin", 0, "1970-01-01 01:00:00"},
        {"America/New_York", 1768478400000, "2026-01-15 07:00:00"},
        {"America/New_York", 1784116800000, "2026-07-15 08:00:00"},
        {"America/New_York", 4102444800000, "2099-12-31 19:00:00"},
        {"Pacific/Apia", 1784116800000, "2026-07-16 01:00:00"},
        {"Pacific/Apia", 0, "1969-12-31 13:00:00"},
        {"Asia/Kolkata", 1784116800123, "2026-07-15 17:30:00"},
    };
    for (auto& c : cases) {
        // A skip returns from the whole test, so the rows after a missing zone don't run either.
        if (!HaveZone(c.zone)) GTEST_SKIP() << "no time zone data for " << c.zone;
        ScopedZone zone(c.zone);
        clock_->SetUtcNowMs(c.utcMs);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.utcMs));
        EXPECT_EQ(VornDateFormatUtil::TimeStamp(), c.utcMs);
        EXPECT_EQ(Text(VornDateFormatUtil::Now()), c.local);
        EXPECT_EQ(Text(VornDateFormatUtil::ConvertUnixTimeStampToDateTimeLocal(c.utcMs)), c.local);
        // The count is in units of 100 microseconds, hence the factor ten. Going from the instant
        // to a local reading and back must lose nothing: 1768478400000 ms becomes 17684784000000.
        EXPECT_EQ(VornDateFormatUtil::ConvertDateTimeToInt(VornDateFormatUtil::Now()),
                  c.utcMs * 10);
        // The zero rows have no 13 digits to keep. 1768478400000 has exactly 13, so the cut
        // returns the milliseconds unchanged.
        if (c.utcMs > 1000000000000) {  // a 13-digit count
            EXPECT_EQ(VornDateFormatUtil::GetStampFixedLenth(VornDateFormatUtil::Now(), 13),
                      std::to_string(c.utcMs));
        }
        auto parsed = VornDateFormatUtil::ConvertUnixTimeStampToDateTime(std::to_string(c.utcMs));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Text(*parsed), c.local);
        auto fromSeconds = VornDateFormatUtil::ConvertUnixTimeStampToDateTimeSecond(
            std::to_string(c.utcMs / 1000));
        ASSERT_TRUE(fromSeconds);
        EXPECT_EQ(Text(*fromSeconds), c.local);
        EXPECT_EQ(VornDateFormatUtil::ConvertUnixTimeStampToString(c.utcMs, "yyyy-MM-dd HH:mm:ss"),
                  c.local);
        // This form gives the time of day alone. substr(11) cuts the ten date characters and the
        // space, leaving "13:00:00" for Berlin in January.
        EXPECT_EQ(
            *VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(std::to_string(c.utcMs)),
            std::string(c.local).substr(11));
    }
}

TEST_F(DateFormatTest, ReadingsInsideAClockChange) {
    if (!HaveZone("Europe/Berlin")) GTEST_SKIP() << "no time zone data";
    ScopedZone zone("Europe/Berlin");
    // 2026-03-29 02:30 does not exist: read with the winter offset, 01:30 UTC.
    EXPECT_EQ(VornDateFormatUtil::ConvertDateTimeToInt(Reading(2026, 3, 29, 2, 30)),
              17747478000000);
    // 2026-10-25 02:30 happens twice: the earlier one, 00:30 UTC.
    EXPECT_EQ(VornDateFormatUtil::ConvertDateTimeToInt(Reading(2026, 10, 25, 2, 30)),
              17928882000000);
    // One hour later on the wall clock but two in real time, because the repeated hour lies
    // between: the count grows by 72000000 units, from 00:30 to 02:30 UTC.
    EXPECT_EQ(VornDateFormatUtil::ConvertDateTimeToInt(Reading(2026, 10, 25, 3, 30)),
              17928954000000);
    // 100-microsecond units: the 14th digit is the tenth of a millisecond.
    EXPECT_EQ(
        VornDateFormatUtil::ConvertDateTimeToInt(Reading(2026, 1, 1, 1, 0) + microseconds(1250)),
        17672256000012);
    EXPECT_EQ(VornDateFormatUtil::GetStampFixedLenth(Reading(2026, 1, 1, 1, 0), 13),
              "1767225600000");
    // The length keeps leading digits of the 14-digit count 17672256000000: 5 gives "17672", 99 is
    // held to the 14 there are, and 0 gives an empty text.
    EXPECT_EQ(VornDateFormatUtil::GetStampFixedLenth(Reading(2026, 1, 1, 1, 0), 5), "17672");
    EXPECT_EQ(VornDateFormatUtil::GetStampFixedLenth(Reading(2026, 1, 1, 1, 0), 99),
              "17672256000000");
    EXPECT_EQ(VornDateFormatUtil::GetStampFixedLenth(Reading(2026, 1, 1, 1, 0), 0), "");
    // A fixed or named destination zone.
    EXPECT_EQ(
        Text(VornDateFormatUtil::ConvertUnixTimeStampToDateTime(1784116800000, TimeZone::Utc())),
        "2026-07-15 12:00:00");
    EXPECT_EQ(Text(VornDateFormatUtil::ConvertUnixTimeStampToDateTime(
                  1784116800000, TimeZone::FixedOffset(hours(-3)))),
              "2026-07-15 09:00:00");
    EXPECT_EQ(
        Text(VornDateFormatUtil::ConvertUnixTimeStampToDateTime(1784116800000, TimeZone::Local())),
        "2026-07-15 14:00:00");
}

TEST_F(DateFormatTest, RoundedStampTextsAndUtcText) {
    ScopedZone zone("UTC");
    struct Case {
        int64_t ms;
        const char* seconds;
    } cases[] = {{1767225600500, "1767225600"},
                 {1767225601500, "1767225602"},
                 {1767225601499, "1767225601"},
                 {1767225601501, "1767225602"}};
    // The text of whole seconds is rounded to the nearest, and an exact half goes to the even
    // second: 1767225600.5 falls to 1767225600, while 1767225601.5 climbs to 1767225602.
    // GetTimeStampSecond keeps the fraction instead.
    for (auto& c : cases) {
        clock_->SetUtcNowMs(c.ms);
        EXPECT_EQ(VornDateFormatUtil::GetTimeStampStrSecond(), c.seconds) << c.ms;
        EXPECT_EQ(VornDateFormatUtil::GetTimeStampStr(), std::to_string(c.ms));
        EXPECT_DOUBLE_EQ(VornDateFormatUtil::GetTimeStamp(), static_cast<double>(c.ms));
        EXPECT_DOUBLE_EQ(VornDateFormatUtil::GetTimeStampSecond(),
                         static_cast<double>(c.ms) / 1000);
    }
    // The default text must cut the 999 ms and not round them up into the next second, while the
    // UTC text shows them in six digits.
    clock_->SetUtcNowMs(1767225600999);
    EXPECT_EQ(VornDateFormatUtil::GetFormatUTCTime(), "2026-01-01 00:00:00.999000");
    EXPECT_EQ(VornDateFormatUtil::ConvertUnixTimeStampToString(1767225600999),
              "01/01/2026 00:00:00");
    for (const char* bad : {"", "12a", "1.5", "--1"}) {
        EXPECT_FALSE(VornDateFormatUtil::ConvertUnixTimeStampToDateTime(std::string_view(bad)))
            << bad;
        EXPECT_FALSE(VornDateFormatUtil::ConvertUnixTimeStampToDateTimeSecond(bad)) << bad;
        EXPECT_FALSE(VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(bad)) << bad;
    }
    // Spaces around the number are accepted and so is a minus sign: -1000 ms is one second before
    // 1970 began.
    EXPECT_EQ(
        Text(*VornDateFormatUtil::ConvertUnixTimeStampToDateTime(std::string_view(" -1000 "))),
        "1969-12-31 23:59:59");
    // Far outside the calendar: held at its edge, never a wrapped date.
    EXPECT_EQ(Text(VornDateFormatUtil::ConvertUnixTimeStampToDateTimeLocal(INT64_MAX)),
              "9999-12-31 23:59:59");
}

TEST(DateTimeFormatTest, CustomAndStandardPatterns) {
    // 45600 microseconds is 0.0456 s: fff cuts it to 045 without rounding, ffffff pads it to
    // 045600, and FFFFFFF drops trailing zeros to leave 0456.
    const LocalDateTime t = Reading(2026, 7, 5, 14, 3, 9) + microseconds(45600);
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss.fff", "2026-07-05 14:03:09.045"},
        {"yy/M/d h:m:s tt", "26/7/5 2:3:9 PM"},
        {"dddd, dd MMMM yyyy", "Sunday, 05 July 2026"},
        {"ddd MMM", "Sun Jul"},
        {"HH:mm:ss.ffffff", "14:03:09.045600"},
        {"ss.FFFFFFF", "09.0456"},
        {"'at' HH\\h", "at 14h"},
        {"%d", "5"},
        {"G", "07/05/2026 14:03:09"},
        {"T", "14:03:09"},
        {"s", "2026-07-05T14:03:09"},
        {"o", "2026-07-05T14:03:09.0456000"},
    };
    for (auto& c : cases) EXPECT_EQ(DateTimeFormat::Format(t, c.format), c.text) << c.format;
    // With no fraction to show, FFF takes the point before it away too.
    EXPECT_EQ(DateTimeFormat::Format(Reading(2026, 1, 1, 0, 0), "ss.FFF"), "00");
    EXPECT_EQ(DateTimeFormat::Format(Reading(2026, 1, 1, 0, 0), "hh tt"), "12 AM");
}

TEST(VornStringUtilTest, ReplaceFirstMatchAndIndexOf) {
    struct Case {
        const char *source, *match, *replacement, *result;
    } cases[] = {
        {"abc", "bc", "X", "aX"},   {"ab", "ab", "", ""},
        {"abc", "", "X", "abc"},    {"abc", "zz", "X", "abc"},
        {"abab", "ab", "-", "-ab"}, {"Root/Panel/Button", "Root/", "", "Panel/Button"},
    };
    for (auto& c : cases)
        EXPECT_EQ(VornStringUtil::ReplaceFirstMatch(c.source, c.match, c.replacement), c.result);

    struct Index {
        const char *source, *match;
        int at;
    } indexes[] = {{"aab", "ab", 1}, {"ab", "abc", -1}, {"ab", "ab", 0},
                   {"abc", "c", 2},  {"abc", "", -1},   {"", "a", -1}};
    // An empty match counts as not found, -1, unlike std::string::find, which would report 0.
    for (auto& c : indexes)
        EXPECT_EQ(VornStringUtil::IndexOf(c.source, c.match), c.at) << c.source << "/" << c.match;
}

TEST(VornStringUtilTest, RandomLongText) {
    VornStringUtil::SetRandomSeed(7);  // the covering checks below hold on every run
    EXPECT_EQ(VornStringUtil::GetRandomLongText(0, 0, false).size(), 1u);
    EXPECT_EQ(VornStringUtil::GetRandomLongText(-5, -2, false).size(), 1u);
    EXPECT_EQ(VornStringUtil::GetRandomLongText(5, 5, false).size(), 5u);
    // The upper bound is exclusive when it lies above the lower one, so 1 to 2 means one letter;
    // the newline comes on top of that length.
    const std::string one = VornStringUtil::GetRandomLongText(1, 2, true);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1], '\n');
    std::set<size_t> lengths;
    std::set<char> letters;
    for (int i = 0; i < 400; ++i) {
        // Even rounds ask for the newline and strip it again, so lengths counts letters alone.
        std::string text = VornStringUtil::GetRandomLongText(3, 6, i % 2 == 0);
        if (i % 2 == 0) {
            ASSERT_EQ(text.back(), '\n');
            text.pop_back();
        }
        lengths.insert(text.size());
        for (char c : text) {
            ASSERT_TRUE(c >= 'A' && c <= 'Y') << text;
            letters.insert(c);
        }
    }
    EXPECT_EQ(lengths, (std::set<size_t>{3, 4, 5}));
    EXPECT_EQ(letters.size(), 25u);

    // One seed, one sequence of texts.
    VornStringUtil::SetRandomSeed(42);
    const std::string first = VornStringUtil::GetRandomLongText(10, 40, false);
    VornStringUtil::SetRandomSeed(42);
    EXPECT_EQ(VornStringUtil::GetRandomLongText(10, 40, false), first);
    VornStringUtil::SetRandomSeed(std::nullopt);
}

TEST(VornUuidUtilityTest, TextForms) {
    auto isHex = [](const std::string& s) {
        return s.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    for (int i = 0; i < 50; ++i) {
        const std::string n = VornUuidUtility::N();
        ASSERT_EQ(n.size(), 32u);
        EXPECT_TRUE(isHex(n)) << n;
        // In a random UUID the 13th hex digit is the version, 4, and the 17th holds the variant in
        // its top two bits, binary 10, which leaves 8, 9, a or b.
        EXPECT_EQ(n[12], '4') << n;
        EXPECT_NE(std::string("89ab").find(n[16]), std::string::npos) << n;
    }
    const std::string d = VornUuidUtility::D();
    ASSERT_EQ(d.size(), 36u);
    for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(d[dash], '-') << d;
    EXPECT_EQ(VornUuidUtility::Default().size(), 36u);
    const std::string b = VornUuidUtility::B(), p = VornUuidUtility::P();
    EXPECT_EQ(b.front(), '{');
    EXPECT_EQ(b.back(), '}');
    EXPECT_EQ(b.size(), 38u);
    EXPECT_EQ(p.front(), '(');
    EXPECT_EQ(p.back(), ')');
    const std::string x = VornUuidUtility::X();
    // {0x + 8, ,0x + 4, ,0x + 4, ,{ + 8 * 0x.. joined by commas + }}
    ASSERT_EQ(x.size(), 68u) << x;
    // The offsets follow from the pieces: "{0x" and 8 digits end at 11, two groups of ",0x" and 4
    // digits add 7 each to reach 18 and 25, and ",{" with eight 4-character bytes and 7 commas
    // ends at 66, where the closing braces start.
    EXPECT_EQ(x.substr(0, 3), "{0x");
    EXPECT_EQ(x.substr(11, 3), ",0x");
    EXPECT_EQ(x.substr(18, 3), ",0x");
    EXPECT_EQ(x.substr(25, 4), ",{0x");
    EXPECT_EQ(x.substr(x.size() - 2), "}}");
    EXPECT_NE(VornUuidUtility::N(), VornUuidUtility::N());
}
