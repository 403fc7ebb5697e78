#pragma once

#include <memory>
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::assets {

class ResourcePackage;

// An object template kept in a package: the asset's text names a template registered with the
// engine (Engine::RegisterTemplate), as a scene file names its scene; an empty text names it
// by the asset's location. Main thread.
class TemplateAsset {
public:
    struct Instance {
        // Kept by the caller, who releases it when the instance goes.
        std::shared_ptr<AssetHandle> handle;
        // Null when the asset or its template is missing (logged).
        std::shared_ptr<SceneObject> object;
    };

    static Instance CreateInstance(ResourcePackage& package, const std::string& location,
                                   SceneObject* parent = nullptr);
};

}  // namespace vorn::engine::assets
