#pragma once

#include <optional>
#include <string_view>

#include "chat/foundation/utils/DateTimeFields.h"

namespace vorn::chat {

// Reading dates and times from text, as the validators need it.
class DateTextParser {
public:
    // The common date and time forms: "2024-1-5", "2024/01/05", "2024.1.5", "1/5/2024",
    // each optionally followed (after a blank or "T") by "H:mm", "H:mm:ss" or "H:mm:ss.fff"
    // with an optional AM/PM and an optional "Z" or "+hh:mm" (read as written, not shifted);
    // a time alone is today's date in `today`.
    static std::optional<DateTimeFields> Parse(std::string_view text, const DateTimeFields& today);
    // Exactly in a custom format of the platform's kind: yyyy yy MM M dd d HH H hh h mm m ss s
    // f..fffffff tt, quoted literals ('...' or "..."), \x for a literal x, anything else
    // literal. The whole text must be consumed.
    static std::optional<DateTimeFields> ParseExact(std::string_view text, std::string_view format);
};

}  // namespace vorn::chat
