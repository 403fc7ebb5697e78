/*
 * Writes the "/"-joined path of an object by climbing its parents, and finds objects by name or
 * path by descending through children. FindTransformInChild tries the whole path under a node
 * before it repeats the search in each child. Both downward steps pass over destroyed objects.
 */
#include "runtime/text/VornSceneObjectUtil.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace vorn::runtime {

using engine::GameObject;

namespace {

GameObject* ChildNamed(const GameObject* parent, std::string_view name) {
    for (auto* child : parent->children())
        if (!child->IsDestroyed() && child->name() == name) return child;
    return nullptr;
}

// The engine's Find under a node: each "/"-separated piece names a direct child.
GameObject* FindByPath(GameObject* root, std::string_view path) {
    GameObject* node = root;
    while (node) {
        const size_t slash = path.find('/');
        // Without a slash, substr takes all that is left. Only the first child of each name is
        // followed: if two are called "a", "a/b" looks for "b" in the first alone.
        node = ChildNamed(node, path.substr(0, slash));
        if (slash == std::string_view::npos) return node;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

}  // namespace

std::string VornSceneObjectUtil::GetHierarchyPath(const GameObject* obj, const GameObject* top) {
    if (!obj) return {};
    std::string path = obj->name();
    // Starts at the parent, so obj's own name is in the path whatever top is.
    for (const GameObject* node = obj->parent(); node && node != top; node = node->parent())
        path = node->name() + "/" + path;
    return path;
}

std::string VornSceneObjectUtil::GetControlFullPath(const GameObject* control) {
    if (!control) return {};
    std::string path = control->name();
    // The canvas test covers control itself first, so a control with its own canvas gives just its
    // name.
    for (const GameObject* node = control; !node->GetComponent<engine::ui::Canvas>() && node->parent();) {
        node = node->parent();
        path = node->name() + "/" + path;
    }
    return path;
}

GameObject* VornSceneObjectUtil::FindTransformInChild(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    // A direct match wins over a deeper one, even one inside an earlier child.
    if (auto* hit = FindByPath(root, name)) return hit;
    for (auto* child : root->children()) {
        if (child->IsDestroyed()) continue;
        if (auto* hit = FindTransformInChild(child, name)) return hit;
    }
    return nullptr;
}

}  // namespace vorn::runtime
