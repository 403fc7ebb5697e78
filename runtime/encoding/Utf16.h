#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {

// The UTF-16 steps every reader and writer of UTF-16 bytes and of \u escapes shares: surrogate
// arithmetic, the four-digit escape, and UTF-16 to UTF-8.
class Utf16 {
public:
    static constexpr bool IsHighSurrogate(uint32_t unit) {
        return unit >= 0xD800 && unit <= 0xDBFF;
    }
    static constexpr bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
    static constexpr bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
    // The code point of a surrogate pair.
    static constexpr char32_t Combine(uint32_t high, uint32_t low) {
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    // The code units of cp, in order: one, or a surrogate pair past U+FFFF.
    template <class Unit>
    static void ForEachUnit(char32_t cp, Unit&& unit) {
        if (cp < 0x10000) {
            unit(static_cast<char16_t>(cp));
            return;
        }
        cp -= 0x10000;
        unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
        unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }

    // Appends count code units, read through unitAt(i), as UTF-8: a high surrogate followed by
    // a low one is one code point, any other surrogate U+FFFD.
    template <class UnitAt>
    static void AppendAsUtf8(std::string& out, size_t count, UnitAt&& unitAt) {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t unit = unitAt(i);
            if (IsHighSurrogate(unit) && i + 1 < count) {
                const uint32_t next = unitAt(i + 1);
                if (IsLowSurrogate(next)) {
                    Utf8::Append(out, Combine(unit, next));
                    ++i;
                    continue;
                }
            }
            Utf8::Append(out, IsSurrogate(unit) ? Utf8::kReplacement : unit);
        }
    }

    // --- \u escapes ---
    // Appends "\uXXXX" for one code unit, with upper- or lower-case hexadecimal digits.
    static void AppendEscape(std::string& out, uint32_t unit, bool upperCase);

    // The failures of ReadHex4 and ReadEscape.
    static constexpr int kEscapeCutOff = 1;  // fewer than four characters left
    static constexpr int kEscapeNotHex = 2;  // one of the four is not a hexadecimal digit
    // The value of one hexadecimal digit, or -1.
    static int HexDigit(char c);
    // The code unit written by the four hexadecimal digits at s[pos].
    static Result<uint16_t> ReadHex4(std::string_view s, size_t pos);

    struct Escape {
        char32_t codePoint;  // U+FFFD for a surrogate that is not half of a pair
        size_t length;       // the characters read from pos: 4, or 10 for a pair
    };
    // The escape whose four digits stand at s[pos] (just past its "\u"); a high surrogate takes
    // the low one of a "\uXXXX" escape right after it. A failure when the four digits are not
    // there.
    static Result<Escape> ReadEscape(std::string_view s, size_t pos);
};

}  // namespace vorn::runtime
