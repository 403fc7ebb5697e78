#pragma once

#include <memory>
#include <string>

#include "engine/core/Clone.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "launcher/util/ComponentCreateSwitch.h"
#include "runtime/singleton/SingletonSlot.h"

namespace vorn::launcher {

// Base of the launcher's engine components that exist once (over the concrete type T): the
// instance lives on its own object, kept across scene loads, until DestroyInst or the
// register's DestroyAll. Main thread only.
template <class T>
class LauncherComponentSingleton : public engine::Component {
public:
    static std::shared_ptr<T> Inst() {
        VORN_MAIN_THREAD_ONLY("LauncherComponentSingleton::Inst");
        return IsCreated() ? _inst : CreateInst();
    }
    static bool IsCreated() { return engine::Alive(_inst) && _inst->sceneObject(); }

    // Without a template: a new object carrying a new T. With one: a copy of the template,
    // taking its T (adding one when it has none). Replaces an existing instance.
    static std::shared_ptr<T> CreateInst(const engine::SceneObject* objectTemplate = nullptr) {
        VORN_MAIN_THREAD_ONLY("LauncherComponentSingleton::CreateInst");
        if (IsCreated()) DestroyInst();
        auto* engine = engine::Engine::Current();
        if (!engine) return nullptr;
        std::shared_ptr<engine::SceneObject> object;
        std::shared_ptr<T> component;
        if (objectTemplate) {
            object = engine::Clone(*objectTemplate, nullptr);
            component = object->Get<T>();
            if (!component) component = object->template Attach<T>();
        } else {
            object = engine::SceneObject::Create(TypeName());
            component = object->template Attach<T>();
        }
        engine->SurviveSceneLoads(object.get());
        _inst = component;
        ComponentCreateSwitch::Push([] { DestroyInst(); });
        return component;
    }

    // Destroys the instance's object and forgets it; nothing without an instance.
    static void DestroyInst() {
        VORN_MAIN_THREAD_ONLY("LauncherComponentSingleton::DestroyInst");
        if (!_inst) return;
        auto instance = std::exchange(_inst, nullptr);
        auto* engine = engine::Engine::Current();
        if (engine && engine::Alive(instance) && instance->sceneObject())
            engine->Destroy(instance->sceneObject());
    }

protected:
    LauncherComponentSingleton() = default;

private:
    static std::string TypeName() {
        std::string name = runtime::SingletonTypeName(typeid(T).name());
        if (auto sep = name.rfind("::"); sep != std::string::npos) name.erase(0, sep + 2);
        return name;
    }

    static inline std::shared_ptr<T> _inst;
};

}  // namespace vorn::launcher
