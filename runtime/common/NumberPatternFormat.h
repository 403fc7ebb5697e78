#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::runtime {

// Numbers written through the game's number patterns, culture-free (point for decimals,
// comma for groups), so texts built from format strings such as "0.##", "00" or "#,##0.0"
// read the same as the game's own.
//
// Custom formats: '0' and '#' digit placeholders, '.', ',' (grouping between placeholders,
// scaling by 1000 right before the point or the end), '%', "\u2030", "E+0"/"E-0"/"e0",
// quoted literals, '\' escapes and up to three sections (positive;negative;zero).
// Standard formats: F, N, P, E, G, R and, for integers, D and X, with an optional precision.
// An empty format is the default text. Doubles are rounded from 15 significant digits, half
// away from zero; the default text (and "R") is the shortest one that reads back to the same
// value.
class NumberPatternFormat {
public:
    static std::string Format(double value, std::string_view format);
    static std::string Format(int64_t value, std::string_view format);
    static std::string Format(int value, std::string_view format) {
        return Format(static_cast<int64_t>(value), format);
    }

    // Default texts: shortest round-trip digits, fixed from 1E-05 while the exponent is below
    // the larger of 15 (7 for float) and the digit count, otherwise "d.dddE+XX"; "NaN",
    // "Infinity", "-Infinity".
    static std::string ToString(double value);
    static std::string ToString(float value);
};

}  // namespace vorn::runtime
