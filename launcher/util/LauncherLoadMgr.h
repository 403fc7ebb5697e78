#pragma once

#include <memory>
#include <optional>
#include <string>

#include "launcher/quality/DeviceGPUAsset.h"
#include "launcher/quality/QualityConfigAsset.h"

namespace vorn::launcher {

// Loads assets of the launcher's own package (Define::PackageName) synchronously. A missing
// asset, or one whose stored form does not read, yields nothing (logged); the caller fails
// when it uses it. Main thread.
class LauncherLoadMgr {
public:
    static std::shared_ptr<QualityConfigAsset> LoadConfigAsset(const std::string& path);
    static std::shared_ptr<DeviceGPUAsset> LoadGpuAsset(const std::string& path);
    static std::optional<std::string> LoadTextAsset(const std::string& path);
};

}  // namespace vorn::launcher
