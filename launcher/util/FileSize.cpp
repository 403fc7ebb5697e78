/*
 * Turns a byte count into short text by dividing by 1024 until the value fits its unit: 1536
 * becomes 1.5 after one step and reads "1.5 KB".
 */
#include "launcher/util/FileSize.h"

#include "runtime/common/NumberPatternFormat.h"

namespace vorn::launcher {

std::string FileSize::Get(float len) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    float value = len > 0 ? len : 0;  // NaN reads as 0 too
    size_t unit = 0;
    // The second test stops at TB, so the index stays inside the table.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return runtime::NumberPatternFormat::Format(static_cast<double>(value), "0.##") + " " +
           units[unit];
}

}  // namespace vorn::launcher
