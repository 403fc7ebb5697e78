#pragma once

// What a code package exports: one C entry, looked up by name once the library is mapped.
// The loader calls it once per engine with the host's entry version; the package registers
// its scenes
// and components with the host's engine (it binds to the host's own symbols) and answers its
// full name. A package built for another entry version answers null and registers nothing.

#include <cstdint>

extern "C" {
struct VornCodePackageInfo {
    uint32_t entryVersion;
    const char* fullName;  // lives as long as the package
};
using VornCodePackageMainFn = const VornCodePackageInfo* (*)(uint32_t hostEntryVersion);
}

namespace vorn::engine::codeload {
inline constexpr uint32_t kCodePackageEntryVersion = 1;
inline constexpr const char* kCodePackageEntryName = "VornCodePackageMain";
}  // namespace vorn::engine::codeload
