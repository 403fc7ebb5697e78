#pragma once

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"

namespace vorn::tools {

// The launch screens of the launcher package, as object-template builders: each makes a new
// canvas tree (1920 x 1080 layout units, scaled to the screen) with its references set before
// any of its components wakes.
class LaunchScreenBuilders {
public:
    static constexpr float kWidth = 1920;
    static constexpr float kHeight = 1080;

    static std::shared_ptr<engine::SceneObject> BuildLogo();
    static std::shared_ptr<engine::SceneObject> BuildMessageBox();
    static std::shared_ptr<engine::SceneObject> BuildLoading();
    // A ship model: a scene object with its place and a hull below it.
    static std::shared_ptr<engine::SceneObject> BuildShip(const std::string& shipId);
};

}  // namespace vorn::tools
