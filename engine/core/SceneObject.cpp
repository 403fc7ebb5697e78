/*
 * Keeps the tree of scene objects: parent and child links, active flags, layers and attached
 * components. The object holds the state, while the engine is called to create objects, to
 * register, awaken and enable components, and to activate or deactivate a subtree. Parent links
 * are walked upwards for activity, root and cycle checks, so they must never form a loop.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerSet.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

std::shared_ptr<SceneObject> SceneObject::Create(const std::string& name) {
    auto* engine = Engine::Current();
    if (!engine) throw std::logic_error("SceneObject::Create needs a running engine");
    return engine->CreateSceneObject(name);
}

bool SceneObject::activatedInTree() const {
    VORN_MAIN_THREAD_ONLY("SceneObject::activatedInTree");
    // One inactive ancestor is enough to make the whole branch below it inactive.
    for (auto* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return !destroyed_;
}

void SceneObject::SetActivated(bool active) {
    VORN_MAIN_THREAD_ONLY("SetActivated");
    if (active_ == active || destroyed_) return;
    // The engine is told only when the effective state changes. Under an inactive parent, was and
    // now are both false, so just the flag is stored for later.
    bool was = activatedInTree();
    active_ = active;
    bool now = activatedInTree();
    if (!was && now) engine_.ActivateTree(*this);
    if (was && !now) engine_.DeactivateTree(*this);
}

bool SceneObject::SetLayer(int layer) {
    VORN_MAIN_THREAD_ONLY("SceneObject::SetLayer");
    if (layer < 0 || layer >= LayerSet::kLayerCount) {
        Debug::LogError("SceneObject " + name_ + ": layer " + std::to_string(layer) +
                        " is outside [0, 31]");
        return false;
    }
    layer_ = layer;
    return true;
}

void SceneObject::SetParent(SceneObject* parent) {
    VORN_MAIN_THREAD_ONLY("SceneObject::SetParent");
    // A destroyed object may still be detached with a null parent, but not placed under a new one.
    if (parent == parent_ || parent == this || (parent && destroyed_)) return;
    if (parent && (parent->destroyed_ || parent->destroying_)) {
        Debug::LogError("SceneObject " + name_ + ": cannot be parented under the destroyed " +
                        parent->name_);
        return;
    }
    for (auto* above = parent; above; above = above->parent_) {
        if (above == this) {
            Debug::LogError("SceneObject " + name_ + ": cannot be parented under its own child " +
                            parent->name_);
            return;
        }
    }
    // Both sides of the link change together: children_ holds raw pointers, and a stale entry
    // would keep the object listed under its old parent.
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    VORN_MAIN_THREAD_ONLY("SceneObject::FindChild");
    const SceneObject* node = this;
    // For "a/b" the first turn picks child "a" and cuts the path to "b"; the second finds no
    // slash, picks "b" and stops. There is no backtracking: if the first "a" lacks a "b", a second
    // "a" is not tried.
    while (node) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* child : node->children_) {
            if (!child->destroyed_ && child->name_ == name) {
                next = child;
                break;
            }
        }
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

SceneObject* SceneObject::root() {
    VORN_MAIN_THREAD_ONLY("SceneObject::root");
    auto* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::AttachComponent(const std::shared_ptr<Component>& c) {
    VORN_MAIN_THREAD_ONLY("Attach");
    // A component added while the object is being destroyed would outlive it, pointing at it.
    if (destroyed_ || destroying_) throw std::logic_error("Attach on a destroyed object: " + name_);
    // Set before the engine calls below, so that the component can already reach its object when
    // it is awakened.
    c->sceneObject_ = this;
    components_.push_back(c);
    engine_.Register(c);
    // On an inactive object the component is only registered here. Otherwise it is awakened first
    // and then enabled if its own flag is set.
    if (activatedInTree()) {
        engine_.Awaken(*c);
        if (c->enabled_) engine_.Enable(*c);
    }
}

}  // namespace vorn::engine
