#pragma once

#include <string>

namespace vorn::launcher {

// The marker file "extern_package_downloaded.flag" directly under the persistent data
// folder: its presence means the extern packages were downloaded once. Written and removed
// only by the game code's call; the write is atomic. Main thread.
class ExternPackageFlag {
public:
    static std::string GetFlagFilePath();
    static bool IsExternPackageDownloaded();
    static void SetExternPackageDownloaded();
    static void ClearExternPackageDownloaded();
};

}  // namespace vorn::launcher
