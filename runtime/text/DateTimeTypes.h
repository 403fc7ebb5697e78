#pragma once

#include <chrono>

namespace vorn::runtime {

// A wall-clock reading without a zone, and an instant; both in microseconds.
using LocalDateTime = std::chrono::local_time<std::chrono::microseconds>;
using UtcDateTime = std::chrono::sys_time<std::chrono::microseconds>;

}  // namespace vorn::runtime
