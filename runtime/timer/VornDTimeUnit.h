#pragma once

namespace vorn::runtime {

// Unit of a time task's delay. Any other value counts as milliseconds.
enum class VornDTimeUnit : int { Millisecond = 0, Second = 1, Minute = 2, Hour = 3, Day = 4 };

}  // namespace vorn::runtime
