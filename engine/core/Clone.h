#pragma once

#include <map>
#include <memory>

#include "engine/core/Component.h"

namespace vorn::engine {

class SceneObject;

// Originals to copies during one Clone, so that a copied component that refers to a
// part of the copied tree refers to the copy of that part instead.
class CloneMap {
public:
    void Add(const SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
    void Add(const Component* original, std::shared_ptr<Component> copy) {
        components_[original] = std::move(copy);
    }
    // The copy of an original inside the copied tree; anything else is returned as it is.
    SceneObject* Map(SceneObject* object) const {
        auto it = objects_.find(object);
        return it == objects_.end() ? object : it->second;
    }
    template <class T>
    std::shared_ptr<T> Map(const std::shared_ptr<T>& component) const {
        auto it = components_.find(component.get());
        if (it == components_.end()) return component;
        auto copy = std::dynamic_pointer_cast<T>(it->second);
        return copy ? copy : component;
    }
    template <class T>
    void Remap(std::shared_ptr<T>& component) const {
        component = Map(component);
    }

private:
    std::map<const SceneObject*, SceneObject*> objects_;
    std::map<const Component*, std::shared_ptr<Component>> components_;
};

// A component that Clone can copy. CloneOnto adds a component of the same type to the
// copy object and gives it this one's settings (null: this one cannot be copied);
// RemapReferences then points its references to parts of the copied tree at their copies.
class Cloneable {
public:
    virtual ~Cloneable() = default;
    virtual std::shared_ptr<Component> CloneOnto(SceneObject& copy) const = 0;
    virtual void RemapReferences(const CloneMap& /*map*/) {}
};

// A copy of an object and everything below it, under parent (a root object when null), with
// the same names, tags, activity and layers. Components that are not Cloneable are left out and
// reported as a warning. The copies' Awake and OnEnabled run once the whole copy is made and
// its references are remapped. Main thread only: refused (null) on another thread.
std::shared_ptr<SceneObject> Clone(const SceneObject& original, SceneObject* parent);

}  // namespace vorn::engine
