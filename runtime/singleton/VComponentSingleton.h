#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "runtime/singleton/ISingleton.h"
#include "runtime/singleton/SingletonSlot.h"

namespace vorn::runtime {

// One engine component of type T, found or created on first use; refused for good once the
// application quits. Main thread only (the engine's objects are), so no lock: an Instance off
// the main thread answers null with a console error, and a Dispose off it has the main thread
// destroy the object. The quit
// belongs to the engine run that quit: a later engine is a new run of the application (as
// for ThreadActionWorker), so one quit does not poison every engine after it.
template <class T>
class VComponentSingleton : public engine::Component, public ISingleton {
public:
    // The live component: an existing one in the loaded scenes is adopted, else a persistent
    // object named after T is made to carry it. Null after application quit.
    static std::shared_ptr<T> Instance() {
        if (OffTheMainThread()) {
            engine::Debug::LogError(SimpleName() +
                                    ".Instance called off the main thread: the component belongs "
                                    "to the main thread; nothing is made or answered");
            return nullptr;
        }
        if (IsApplicationQuit()) return nullptr;
        if (!engine::Alive(mInstance)) mInstance = Create();
        return mInstance;
    }
    static bool IsApplicationQuit() {
        if (!mOnApplicationQuit) return false;
        auto* engine = engine::Engine::Current();
        if (engine && engine->runId() != mQuitRunId) {
            mOnApplicationQuit = false;
            mInstance.reset();  // a component of the run that quit
        }
        return mOnApplicationQuit;
    }

    void OnSingletonInit() override {}
    // Runs OnSingletonDestroy, then destroys the object (at the end of the frame).
    virtual void Dispose() {
        OnSingletonDestroy();
        auto* engine = engine::Engine::Current();
        if (!engine) return;
        if (!OffTheMainThread()) {
            if (sceneObject()) engine->Destroy(sceneObject());
            return;
        }
        engine->Post([self = weak_from_this()] {
            auto component = self.lock();
            auto* current = engine::Engine::Current();
            if (component && current && component->sceneObject())
                current->Destroy(component->sceneObject());
        });
    }
    virtual void OnSingletonDestroy() {}

protected:
    VComponentSingleton() = default;

    // Derived classes that override these call the base.
    void OnDestroy() override {
        if (mInstance.get() == this) mInstance.reset();
    }
    void OnApplicationQuit() override {
        mOnApplicationQuit = true;
        if (auto* engine = engine::Engine::Current()) mQuitRunId = engine->runId();
        if (engine::Alive(mInstance)) {
            auto* engine = engine::Engine::Current();
            if (engine && mInstance->sceneObject()) engine->Destroy(mInstance->sceneObject());
        }
        mInstance.reset();
    }

private:
    static bool OffTheMainThread() {
        return engine::Engine::Current() && !engine::Engine::IsMainThread();
    }
    static std::string SimpleName() {
        std::string name = SingletonTypeName(typeid(T).name());
        if (auto sep = name.rfind("::"); sep != std::string::npos) name.erase(0, sep + 2);
        return name;
    }

    static std::shared_ptr<T> Create() {
        auto* engine = engine::Engine::Current();
        if (!engine) return nullptr;
        auto found = engine->FindFirst<T>();
        if (!found) {
            auto go = engine::SceneObject::Create(SimpleName());
            engine->SurviveSceneLoads(go.get());
            found = go->template Attach<T>();
        }
        static_cast<ISingleton&>(*found).OnSingletonInit();
        return found;
    }

    static inline std::shared_ptr<T> mInstance;
    static inline bool mOnApplicationQuit = false;
    static inline uint64_t mQuitRunId = 0;  // the engine run that set mOnApplicationQuit
};

}  // namespace vorn::runtime
