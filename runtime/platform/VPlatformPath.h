#pragma once

#include <string>
#include <string_view>

#include "engine/core/Application.h"

namespace vorn::runtime {

// The three file roots of the running platform (read-only data, documents, cache), fixed
// once by InitPath on the main thread and then read from any thread (guarded by a lock).
// File names are relative: empty names, names starting with "/" and names with a ".."
// segment are refused with a warning and answered with "".
class VPlatformPath {
public:
    static void SetDebug(bool debug);
    static void InitPath();
    static engine::PlatformKind ApplicationPlatform();
    static std::string DataPathRoot();
    static std::string DocumentFolderPath();
    static std::string CacheFolderPath();
    // Creates an empty file there when none exists yet.
    static std::string DataPathRootFile(std::string_view fileName);
    static std::string DocumentFolderFile(std::string_view fileName);
    static std::string CacheFolderFile(std::string_view fileName);

    // Forgets the roots so InitPath runs again (tests, or a host that moved its folders).
    static void Reset();
};

}  // namespace vorn::runtime
