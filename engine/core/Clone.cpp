/*
 * Copies an object tree in passes whose order matters. CopyTree first makes the objects, inactive,
 * and then the components are copied onto them. References are remapped once every copy is in the
 * map, and activity is restored last.
 */
#include "engine/core/Clone.h"

#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {
namespace {

struct Copied {
    const SceneObject* original;
    SceneObject* copy;
};

// Adds each parent before its children, so the first entry of made and order is the root.
// Destroyed children are left out with everything below them.
void CopyTree(const SceneObject& original, SceneObject* parent,
              std::vector<std::shared_ptr<SceneObject>>& made, std::vector<Copied>& order,
              CloneMap& map) {
    auto copy = SceneObject::Create(original.name());
    copy->SetActivated(false);  // no hook runs before the copy is complete
    copy->SetParent(parent);
    copy->SetHiding(original.hiding());
    copy->SetTag(original.tag());
    (void)copy->SetLayer(original.layer());
    map.Add(&original, copy.get());
    order.push_back({&original, copy.get()});
    made.push_back(copy);
    for (auto* child : original.children())
        if (!child->IsDestroyed()) CopyTree(*child, copy.get(), made, order, map);
}

}  // namespace

std::shared_ptr<SceneObject> Clone(const SceneObject& original, SceneObject* parent) {
    if (auto* engine = Engine::Current();
        engine && engine->RefusedOffMainThread("Clone", original.name()))
        return nullptr;
    CloneMap map;
    std::vector<std::shared_ptr<SceneObject>> made;
    std::vector<Copied> order;
    CopyTree(original, parent, made, order, map);

    std::vector<std::shared_ptr<Component>> copies;
    // A set, so each type is reported once however many components of it are left out.
    std::set<std::string> skipped;
    for (auto& [from, to] : order) {
        for (auto& c : from->components()) {
            if (c->IsDestroyed()) continue;
            auto* cloneable = dynamic_cast<const Cloneable*>(c.get());
            auto copy = cloneable ? cloneable->CloneOnto(*to) : nullptr;
            if (!copy) {
                const Component& component = *c;
                skipped.insert(Debug::Demangle(typeid(component).name()));
                continue;
            }
            map.Add(c.get(), copy);
            copies.push_back(std::move(copy));
        }
    }
    // Waits until all components are copied, since a reference may point to one copied later. The
    // cast throws if CloneOnto returned a component that is not Cloneable.
    for (auto& copy : copies) dynamic_cast<Cloneable&>(*copy).RemapReferences(map);
    for (auto& name : skipped)
        Debug::LogWarning("Clone " + original.name() + ": a component of type " + name +
                          " cannot be copied and is left out");

    // Below the root first, so the root's activation wakes the whole copy at once.
    for (size_t i = order.size(); i-- > 1;)
        order[i].copy->SetActivated(order[i].original->activated());
    // If the original root is inactive, the copy stays inactive too.
    made.front()->SetActivated(original.activated());
    return made.front();
}

}  // namespace vorn::engine
