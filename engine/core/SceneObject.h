#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace vorn::engine {

// Bit values as the engine defines them; 61 is hide-and-don't-save.
enum ObjectHiding : int {
    None = 0,
    NotListed = 1,
    NotInspected = 2,
    NotSavedInEditor = 4,
    NotEditable = 8,
    NotSavedInBuild = 16,
    KeptLoaded = 32,
    NotSaved = 52,
    HiddenAndNotSaved = 61,
};

// A named scene object holding components and children. Main thread only.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    // Creates an object in the current engine's scene.
    static std::shared_ptr<SceneObject> Create(const std::string& name);

    const std::string& name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // "Untagged" unless set; Camera::main looks for "MainCamera".
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& tag) { tag_ = tag; }
    int hiding() const { return hiding_; }
    void SetHiding(int flags) { hiding_ = flags; }
    // The rendering layer, 0 to 31 (see LayerSet). A value outside that range is reported on
    // the console and changes nothing (false).
    int layer() const { return layer_; }
    bool SetLayer(int layer);

    bool activated() const { return active_; }
    bool activatedInTree() const;
    void SetActivated(bool active);

    SceneObject* parent() const { return parent_; }
    // Re-parents; a null parent makes it a root object.
    void SetParent(SceneObject* parent);
    const std::vector<SceneObject*>& children() const { return children_; }
    // The descendant at a relative path: each "/"-separated name picks the first live direct
    // child of that name, starting from this object. Null when a name is not found.
    SceneObject* FindChild(std::string_view path) const;
    SceneObject* root();

    bool IsDestroyed() const { return destroyed_; }
    // Survives single scene loads (applies to its root, as the engine does).
    bool IsPersistent() const { return persistent_; }

    template <class T, class... Args>
    std::shared_ptr<T> Attach(Args&&... args) {
        auto c = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        AttachComponent(c);
        return c;
    }

    template <class T>
    std::shared_ptr<T> Get() const {
        for (auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c); t && !t->IsDestroyed()) return t;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    explicit SceneObject(Engine& engine, std::string name);
    void AttachComponent(const std::shared_ptr<Component>& c);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int hiding_ = ObjectHiding::None;
    int layer_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;  // its destruction hooks are running
    bool persistent_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace vorn::engine
