#pragma once

#include <string>
#include <string_view>

#include "engine/core/Vectors.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::runtime {

// Canvas-group visibility, UI rectangles, node paths and child search over the engine's object tree
// (an object is its own node). Main thread only, as every engine object.
class VornSceneObjectUtil {
public:
    // Alpha 1, interactable, takes pointer hits. An object without a canvas group is reported
    // at error level; no object does nothing.
    static void ShowCanvasGroup(engine::SceneObject* obj);
    // Alpha 0, not interactable, no pointer hits; reported as ShowCanvasGroup is.
    static void HideCanvasGroup(engine::SceneObject* obj);
    // The rectangle of ui's size centred on ui's position, read as a screen point and taken
    // into the local units of root's canvas rectangle (through a camera on root, if any). A zero
    // rectangle when root has no canvas or either has no rectangle.
    static engine::Rect GetUIRectInCanvas(const engine::SceneObject* root,
                                          const engine::SceneObject* ui);
    // obj's name and its ancestors' below top, highest first, joined by "/"; with no top (or
    // a top that is not an ancestor) the path from the scene root.
    static std::string GetHierarchyPath(const engine::SceneObject* obj,
                                        const engine::SceneObject* top = nullptr);
    // The names from control up to and including the nearest object with a canvas (or up to
    // the scene root when none has one), highest first, joined by "/".
    static std::string GetControlFullPath(const engine::SceneObject* control);
    // The by-name lookup among root's direct children (a name, or a path of names joined by
    // "/"), then the same search run depth-first in each child in order; the first hit.
    static engine::SceneObject* FindTransformInChild(engine::SceneObject* root,
                                                     std::string_view name);
    static engine::SceneObject* FindObjInChild(engine::SceneObject* root, std::string_view name) {
        return FindTransformInChild(root, name);
    }
};

}  // namespace vorn::runtime
