#include "launcher/screens/LaunchTemplates.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Debug.h"
#include "launcher/Define.h"

namespace vorn::launcher {

std::string LaunchTemplates::TemplatePath(const std::string& name) {
    return kFolder + name + kExtension;
}

std::string LaunchTemplates::ShipPath(const std::string& shipId) {
    return kShipsFolder + shipId + kExtension;
}

engine::assets::TemplateAsset::Instance LaunchTemplates::Load(const std::string& path,
                                                              engine::SceneObject* parent) {
    auto package = engine::assets::AssetPackages::TryGetPackage(Define::PackageName);
    if (!package) {
        engine::Debug::LogError(std::string("no package ") + Define::PackageName + " for " + path);
        return {};
    }
    return engine::assets::TemplateAsset::CreateInstance(*package, path, parent);
}

}  // namespace vorn::launcher
