#pragma once

#include <string>

#include "engine/assets/TemplateAsset.h"

namespace vorn::launcher {

// Where the launcher package keeps its object templates, and their loading.
class LaunchTemplates {
public:
    static constexpr const char* kFolder = "Assets/Launcher/Templates/";
    static constexpr const char* kShipsFolder = "Assets/Launcher/Templates/Ships/";
    static constexpr const char* kExtension = ".template";

    static std::string TemplatePath(const std::string& name);
    static std::string ShipPath(const std::string& shipId);
    // A new instance of the named template of the launcher package; its object is null when
    // the package, the asset or its template is missing (logged).
    static engine::assets::TemplateAsset::Instance Load(const std::string& path,
                                                        engine::SceneObject* parent = nullptr);
};

}  // namespace vorn::launcher
