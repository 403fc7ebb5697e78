#pragma once

#include <string>
#include <string_view>

#include "engine/core/Vectors.h"

namespace vorn::engine {
class GameObject;
}

namespace vorn::runtime {

// Canvas-group visibility, UI rectangles, node paths and child search over the engine's object tree
// (an object is its own node). Main thread only, as every engine object.
class VornSceneObjectUtil {
public:
    // Alpha 1, interactable, takes pointer hits. An object without a canvas group is reported
    // at error level; no object does nothing.
    static void ShowCanvasGroup(engine::GameObject* obj);
    // Alpha 0, not interactable, no pointer hits; reported as ShowCanvasGroup is.
    static void HideCanvasGroup(engine::GameObject* obj);
    // The rectangle of ui's size centred on ui's position, read as a screen point and taken
    // into the local units of root's canvas rectangle (through a camera on root, if any). A zero
    // rectangle when root has no canvas or either has no rectangle.
    static engine::Rect GetUIRectInCanvas(const engine::GameObject* root,
                                          const engine::GameObject* ui);
    // obj's name and its ancestors' below top, highest first, joined by "/"; with no top (or
    // a top that is not an ancestor) the path from the scene root.
    static std::string GetHierarchyPath(const engine::GameObject* obj,
                                        const engine::GameObject* top = nullptr);
    // The names from control up to and including the nearest object with a canvas (or up to
    // the scene root when none has one), highest first, joined by "/".
    static std::string GetControlFullPath(const engine::GameObject* control);
    // The by-name lookup among root's direct children (a name, or a path of names joined by
    // "/"), then the same search run depth-first in each child in order; the first hit.
    static engine::GameObject* FindTransformInChild(engine::GameObject* root,
                                                    std::string_view name);
    static engine::GameObject* FindObjInChild(engine::GameObject* root, std::string_view name) {
        return FindTransformInChild(root, name);
    }
};

}  // namespace vorn::runtime
