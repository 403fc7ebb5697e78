#pragma once

#include <cstdint>

namespace vorn::launcher {

// Flags: a package matches a requested type when the two share a bit.
enum class PackageType : int32_t { None = 0, Normal = 1, Extern = 2, All = 3 };

inline bool Matches(PackageType package, PackageType requested) {
    return (static_cast<int32_t>(package) & static_cast<int32_t>(requested)) != 0;
}

const char* PackageTypeName(PackageType type);

}  // namespace vorn::launcher
