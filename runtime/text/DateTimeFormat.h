#pragma once

#include <string>
#include <string_view>

#include "runtime/text/TimeZone.h"

namespace vorn::runtime {

// Date and time text in the engine platform's format language, with invariant-culture
// names: custom patterns (yyyy, MM, MMM, dd, ddd, HH, hh, mm, ss, f.., F.., tt, quoted
// literals, \ escapes, %x) and the one-letter standard forms d D t T g G s u o.
class DateTimeFormat {
public:
    static std::string Format(LocalDateTime time, std::string_view format);
};

}  // namespace vorn::runtime
