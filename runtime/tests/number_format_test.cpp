/*
 * Checks number-to-text conversion against fixed tables: custom digit patterns, standard
 * one-letter formats and the default text. Format takes a double or a 64-bit integer, and ToString
 * takes a double or a float, so the type of the argument decides which digits are shown. The
 * streamed value and format identify a failing row.
 */
#include <gtest/gtest.h>

#include "runtime/common/NumberPatternFormat.h"

using vorn::runtime::NumberPatternFormat;

TEST(NumberPatternFormatTest, CustomFormatsOfDoubles) {
    // Semicolons separate sections for positive, negative and zero. The rounded value counts: 0.01
    // rounds to 0.0 and so prints as zero. The negative section supplies its own marks, giving
    // (1.5) without a minus sign.
    struct Case {
        double value;
        const char* format;
        // Each comma after the last integer digit divides by 1000: 1234567890 under "0,," becomes
        // 1234.56789 and prints 1235. A percent sign multiplies by 100, so 0.256 prints 26%.
        const char* text;
    } cases[] = {
        {3.14159, "0.##", "3.14"},
        {3, "0.##", "3"},
        {3.1, "0.##", "3.1"},
        {0.5, "#.##", ".5"},
        {0, "#", ""},
        {0.004, "0.##", "0"},
        {-0.004, "0.##", "0"},
        {-1.5, "0.##", "-1.5"},
        {5, "00", "05"},
        {123, "00", "123"},
        {7.6, "00", "08"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {2.675, "0.00", "2.68"},  // from 15 digits, half away from zero
        {1.005, "0.00", "1.01"},
        {0.1 + 0.2, "0.00000", "0.30000"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234567, "#,#", "1,234,567"},
        {999.5, "#,##0", "1,000"},
        {1234567890, "0,,", "1235"},
        {1234567890, "0,,.0", "1234.6"},
        {0.256, "0%", "26%"},
        {0.5, "0.0%", "50.0%"},
        {-1.5, "0.0;(0.0);zero", "(1.5)"},
        {0, "0.0;(0.0);zero", "zero"},
        {0.01, "0.0;(0.0);zero", "zero"},
        {2, "0.0;(0.0)", "2.0"},
        {5, "'#'0", "#5"},
        {5, "\\#0", "#5"},
        {5, "0 km", "5 km"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.000123, "0.0e0", "1.2e-4"},
        {1e20, "0", "100000000000000000000"},
        {12.345, "000.0", "012.3"},
    };
    for (auto& c : cases)
        EXPECT_EQ(NumberPatternFormat::Format(c.value, c.format), c.text)
            << c.value << " " << c.format;
}

TEST(NumberPatternFormatTest, IntegersAndStandardFormats) {
    // D4 pads the digits without counting the sign, so -42 gives -0042. INT64_MIN is included
    // because its magnitude does not fit in int64_t.
    struct Case {
        int64_t value;
        const char* format;
        const char* text;
    } ints[] = {
        {5, "00", "05"},
        {-5, "00", "-05"},
        {1234, "0.##", "1234"},
        {1234567, "N0", "1,234,567"},
        {42, "D4", "0042"},
        {-42, "D4", "-0042"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {7, "F2", "7.00"},
        {9, "", "9"},
        {INT64_MIN, "0", "-9223372036854775808"},
    };
    for (auto& c : ints)
        EXPECT_EQ(NumberPatternFormat::Format(c.value, c.format), c.text)
            << c.value << " " << c.format;

    // Halves round away from zero here too, so -0.5 under F0 gives -1.
    struct DCase {
        double value;
        const char* format;
        const char* text;
    } doubles[] = {
        {1.005, "F2", "1.01"},
        {1234.5, "N0", "1,235"},
        {1234.5678, "N", "1,234.57"},
        {0.1234, "P1", "12.3 %"},
        {12345.678, "E3", "1.235E+004"},
        {0.1, "G", "0.1"},
        {123.456, "G4", "123.5"},
        {0.1 + 0.2, "R", "0.30000000000000004"},
        {-0.5, "F0", "-1"},
    };
    for (auto& c : doubles)
        EXPECT_EQ(NumberPatternFormat::Format(c.value, c.format), c.text)
            << c.value << " " << c.format;
}

TEST(NumberPatternFormatTest, DefaultTextsReadBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e300, "1.5E+300"},
        {0, "0"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(NumberPatternFormat::ToString(c.value), c.text);
        // Exact comparison is intended: the text must carry enough digits to restore the same
        // double.
        EXPECT_EQ(std::stod(NumberPatternFormat::ToString(c.value)), c.value);
    }
    // Floats need their own path: widened to double, 3.14f would show digits beyond 3.14.
    EXPECT_EQ(NumberPatternFormat::ToString(3.14f), "3.14");
    EXPECT_EQ(NumberPatternFormat::ToString(1e7f), "1E+07");
    // The value's own digits widen the fixed range.
    EXPECT_EQ(NumberPatternFormat::ToString(16777216.0f), "16777216");
    // Eight significant digits but nine integer places, so the fixed form would need a filler zero
    // and the exponent form is used. 16777216 fills all its eight places and stays fixed.
    EXPECT_EQ(NumberPatternFormat::ToString(123456780.0f), "1.2345678E+08");
    EXPECT_EQ(NumberPatternFormat::ToString(1234567890123456.0), "1234567890123456");
    EXPECT_EQ(NumberPatternFormat::ToString(12345678901234568.0), "12345678901234568");
    EXPECT_EQ(NumberPatternFormat::ToString(123456789012345680.0), "1.2345678901234568E+17");
    EXPECT_EQ(NumberPatternFormat::ToString(1234567.0f), "1234567");
    EXPECT_EQ(NumberPatternFormat::ToString(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(NumberPatternFormat::ToString(-std::numeric_limits<double>::infinity()), "-Infinity");
}
