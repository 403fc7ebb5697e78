#pragma once

#include <string>
#include <string_view>

namespace vorn::engine {
class GameObject;
}

namespace vorn::runtime {

// Node paths and child search over the engine's object tree (an object is its own node).
// Main thread only, as every engine object.
class VornSceneObjectUtil {
public:
    // obj's name and its ancestors' below top, highest first, joined by "/"; with no top (or
    // a top that is not an ancestor) the path from the scene root.
    static std::string GetHierarchyPath(const engine::GameObject* obj, const engine::GameObject* top = nullptr);
    // The names from control up to and including the nearest object with a canvas (or up to
    // the scene root when none has one), highest first, joined by "/".
    static std::string GetControlFullPath(const engine::GameObject* control);
    // The by-name lookup among root's direct children (a name, or a path of names joined by
    // "/"), then the same search run depth-first in each child in order; the first hit.
    static engine::GameObject* FindTransformInChild(engine::GameObject* root, std::string_view name);
    static engine::GameObject* FindObjInChild(engine::GameObject* root, std::string_view name) {
        return FindTransformInChild(root, name);
    }
};

}  // namespace vorn::runtime
