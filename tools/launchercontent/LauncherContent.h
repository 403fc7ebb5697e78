#pragma once

#include <map>
#include <string>

#include "engine/assets/PackageManifest.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace vorn::tools {

// The content of the launcher's built-in package, for tests and the demo: the launch texts,
// the ship table, the two quality tables, the object templates "UILogo", "UILaunchLoading",
// "UIMessageBox" and one per ship, and the ship scene "LauncherShip" with its "ship_point".
// The templates and the scene are builders registered with the engine; the package holds the
// assets that name them.
class LauncherContent {
public:
    static constexpr const char* kShipScenePath = "Assets/Launcher/LauncherShip.scene";
    static constexpr const char* kShipSceneName = "LauncherShip";
    // The ships of the scene's "ship_point", in order.
    static const char* const kShipIds[4];

    // Location -> bytes of every asset of the package.
    static std::map<std::string, std::string> Assets();
    static std::string LocalizationText();
    static std::string ShipDataText();
    static std::string DeviceGpuText();
    static std::string QualityConfigText();

    // Registers the templates and the ship scene with the engine.
    static void Register(engine::Engine& engine);
    // Builds the package folder (version "1.0") from Assets(); by default where the app's
    // shipped packages lie (streaming assets/Packages/launcher).
    static Result<engine::assets::PackageManifest> BuildPackage(std::string folder = {});
};

}  // namespace vorn::tools
