/*
 * Reads files from the launcher's own asset package and hands them out raw or parsed. The three
 * public methods check the thread first; the text one returns the bytes from LoadBytes as they
 * are, while the other two pass them through Parse. Failure comes back as an empty optional or a
 * null pointer, so callers must test the result.
 */
#include "launcher/util/LauncherLoadMgr.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "launcher/Define.h"

namespace vorn::launcher {
namespace {

std::optional<std::string> LoadBytes(const std::string& path) {
    auto package = engine::assets::AssetPackages::TryGetPackage(Define::PackageName);
    if (!package) {
        engine::Debug::LogError(std::string("package ") + Define::PackageName +
                                " does not exist: " + path);
        return std::nullopt;
    }
    auto handle = package->LoadAssetSync(path);  // kept, not released
    if (!handle->IsValid()) return std::nullopt;
    return handle->GetRawFileData();
}

// Asset must offer a static FromJson whose result tests false on failure and then carries a
// message. Missing bytes and unreadable JSON both give null.
template <class Asset>
std::shared_ptr<Asset> Parse(const std::string& path) {
    auto bytes = LoadBytes(path);
    if (!bytes) return nullptr;
    auto asset = Asset::FromJson(*bytes);
    if (!asset) {
        engine::Debug::LogError(asset.message() + " " + path);
        return nullptr;
    }
    // The parsed value is moved into shared ownership, so it does not depend on the bytes it came
    // from.
    return std::make_shared<Asset>(std::move(*asset));
}

}  // namespace

std::shared_ptr<QualityConfigAsset> LauncherLoadMgr::LoadConfigAsset(const std::string& path) {
    VORN_MAIN_THREAD_ONLY("LauncherLoadMgr::LoadConfigAsset");
    return Parse<QualityConfigAsset>(path);
}

std::shared_ptr<DeviceGPUAsset> LauncherLoadMgr::LoadGpuAsset(const std::string& path) {
    VORN_MAIN_THREAD_ONLY("LauncherLoadMgr::LoadGpuAsset");
    return Parse<DeviceGPUAsset>(path);
}

std::optional<std::string> LauncherLoadMgr::LoadTextAsset(const std::string& path) {
    VORN_MAIN_THREAD_ONLY("LauncherLoadMgr::LoadTextAsset");
    return LoadBytes(path);
}

}  // namespace vorn::launcher
