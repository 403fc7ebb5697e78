#pragma once

#include <string>

namespace vorn::launcher {

// Byte counts for the launch screens: "1.5 KB", "1024 KB", "0 B".
class FileSize {
public:
    // The number with at most two decimals (no trailing zeros), a blank and the unit: the
    // largest of B, KB, MB, GB, TB that keeps it below 1024 (TB may exceed it). A count of 0
    // or below reads "0 B".
    static std::string Get(float len);
};

}  // namespace vorn::launcher
