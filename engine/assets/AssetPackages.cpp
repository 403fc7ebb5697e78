/*
 * Holds one process-wide state for the asset packages: a map from name to package, the downloader
 * factory and the download settings. The state has no lock, so each public function is marked for
 * the main thread. CreatePackage fills the map and the lookups read it, while Initialize only puts
 * the operation driver in place.
 */
#include "engine/assets/AssetPackages.h"

#include <map>
#include <stdexcept>

#include "engine/assets/ContentNames.h"
#include "engine/assets/OperationSystem.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::assets {
namespace {

// Main thread only, like the packages.
struct State {
    std::map<std::string, std::shared_ptr<ResourcePackage>> packages;
    AssetPackages::DownloaderFactory factory;
    AssetPackages::Settings settings;
};

State& TheState() {
    // Built on first use, so it does not depend on the order in which other globals are set up.
    static State state;
    return state;
}

}  // namespace

void AssetPackages::Initialize() {
    VORN_MAIN_THREAD_ONLY("AssetPackages::Initialize");
    OperationSystem::EnsureDriver();
}

void AssetPackages::Destroy() {
    VORN_MAIN_THREAD_ONLY("AssetPackages::Destroy");
    auto& s = TheState();
    s.packages.clear();
    // The settings are not reset here, so values given to SetSettings are still returned by
    // settings() after a Destroy.
    s.factory = nullptr;
    OperationSystem::ClearAll();
}

Result<std::shared_ptr<ResourcePackage>> AssetPackages::CreatePackage(const std::string& name) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::CreatePackage");
    using Created = Result<std::shared_ptr<ResourcePackage>>;
    // A package name ends up in paths, as in the DefaultRoot functions of the file systems, so it
    // is checked before a package is made from it.
    if (!ContentNames::IsSafeName(name))
        return Created::Fail(-1, "refused package name \"" + name + "\"");
    auto& packages = TheState().packages;
    if (packages.count(name)) return Created::Fail(-1, "package " + name + " already exists");
    auto package = std::make_shared<ResourcePackage>(name);
    packages[name] = package;
    return package;
}

std::shared_ptr<ResourcePackage> AssetPackages::GetPackage(const std::string& name) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::GetPackage");
    auto package = TryGetPackage(name);
    if (!package) throw std::runtime_error("package " + name + " does not exist");
    return package;
}

std::shared_ptr<ResourcePackage> AssetPackages::TryGetPackage(const std::string& name) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::TryGetPackage");
    auto& packages = TheState().packages;
    auto it = packages.find(name);
    return it == packages.end() ? nullptr : it->second;
}

bool AssetPackages::ContainsPackage(const std::string& name) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::ContainsPackage");
    return TheState().packages.count(name) > 0;
}

bool AssetPackages::RemovePackage(const std::string& name) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::RemovePackage");
    // Gives up only the map's reference; a caller still holding the package keeps it alive, and
    // the name is free for CreatePackage again.
    return TheState().packages.erase(name) > 0;
}

void AssetPackages::SetDownloaderFactory(DownloaderFactory factory) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::SetDownloaderFactory");
    TheState().factory = std::move(factory);
}

const AssetPackages::DownloaderFactory& AssetPackages::downloaderFactory() {
    VORN_MAIN_THREAD_ONLY("AssetPackages::downloaderFactory");
    // Refers to the stored function itself, so a later SetDownloaderFactory or Destroy changes
    // what the caller sees.
    return TheState().factory;
}

const AssetPackages::Settings& AssetPackages::settings() {
    VORN_MAIN_THREAD_ONLY("AssetPackages::settings");
    return TheState().settings;
}

void AssetPackages::SetSettings(Settings settings) {
    VORN_MAIN_THREAD_ONLY("AssetPackages::SetSettings");
    // Replaces all fields together; to change one, start from a copy of settings().
    TheState().settings = settings;
}

}  // namespace vorn::engine::assets
