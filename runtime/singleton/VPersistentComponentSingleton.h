#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::runtime {

// The first component of T that wakes becomes the instance; a later one destroys its own
// object. Both are kept across scene loads. Main thread only.
template <class T>
class VPersistentComponentSingleton : public engine::Component {
public:
    static std::shared_ptr<T> Instance() {
        VORN_MAIN_THREAD_ONLY("VPersistentComponentSingleton::Instance");
        return engine::Alive(s_instance) ? s_instance : nullptr;
    }

protected:
    VPersistentComponentSingleton() = default;

    // Derived classes that override Awake call the base first.
    void Awake() override {
        auto* engine = engine::Engine::Current();
        if (!engine || !sceneObject()) return;
        if (!engine::Alive(s_instance))
            s_instance = std::static_pointer_cast<T>(shared_from_this());
        else
            engine->Destroy(sceneObject());
        engine->SurviveSceneLoads(sceneObject());
    }

private:
    static inline std::shared_ptr<T> s_instance;
};

}  // namespace vorn::runtime
