#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::chat {

// Relays the application's quit, pause and focus to the chat data layer: a component on the
// hidden scene object "CsdkLifecycleObject", kept across scene loads. Main thread only (its
// instance and actions included); the quit mark belongs to the engine run that quit, so a
// later run (a new engine) makes a new object.
class CsdkLifecycleObject final : public engine::Component {
public:
    using Action = std::function<void()>;

    // The one component, made on first use; null once the application began to quit.
    static std::shared_ptr<CsdkLifecycleObject> GetInstance();
    static bool IsQuit();

    // Drops the pause, destroy and focus actions.
    void Clear();
    // Each adds to its combined action; earlier ones stay.
    void DestroyAction(Action action);
    void PauseAction(Action action);
    void FocusaAction(Action action);

protected:
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    friend class engine::SceneObject;
    CsdkLifecycleObject() = default;

    static void Run(const std::vector<Action>& actions);

    std::vector<Action> m_pauseAction;
    std::vector<Action> m_destroyAction;
    std::vector<Action> m_focusaAction;

    static std::shared_ptr<CsdkLifecycleObject> s_instance;
    // The run id of the engine that quit; 0 while none did.
    static std::atomic<uint64_t> s_quitRunId;
};

}  // namespace vorn::chat
