#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vorn::engine {

class Coroutine;
class Engine;
class SceneObject;

// A behaviour attached to a SceneObject. The engine calls the lifecycle hooks on the main
// thread: Awake and OnEnabled when added (if its object is active), Start before its first
// Update, Update and AfterUpdate every frame, OnDisable and OnDestroy at destruction.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Null once the component is destroyed.
    SceneObject* sceneObject() const { return sceneObject_; }
    bool IsDestroyed() const { return destroyed_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Runs the coroutine's first step now and the rest from the frame loop; stopped when
    // this component is destroyed. Answers an id for StopRoutine.
    int StartRoutine(Coroutine coroutine);
    void StopRoutine(int id);
    void StopAllRoutines();

    // Target of Engine::SendMessage(objectName, method, text).
    void RegisterMessage(const std::string& method, std::function<void(const std::string&)> fn);

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnabled() {}
    virtual void Start() {}
    // Once per fixed step (see Engine::fixedStep), before Update.
    virtual void OnFixedStep() {}
    virtual void Update() {}
    virtual void AfterUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* sceneObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;  // its destruction hooks are running
    std::map<std::string, std::function<void(const std::string&)>> messages_;
};

// Liveness of a held scene object: its pointer stays valid memory but counts as gone once
// destroyed.
template <class T>
bool Alive(const std::shared_ptr<T>& p) {
    return p && !p->IsDestroyed();
}

}  // namespace vorn::engine
