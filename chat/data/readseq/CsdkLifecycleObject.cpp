/*
 * Makes one component on demand and runs the actions bound to it when the engine reports quit,
 * pause or focus. GetInstance hands out the live component, callers add actions to its lists, and
 * Run goes through a list in the order of binding. A quit is remembered by the engine's run id,
 * after which GetInstance returns null for that run.
 */
#include "chat/data/readseq/CsdkLifecycleObject.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace vorn::chat {

std::shared_ptr<CsdkLifecycleObject> CsdkLifecycleObject::s_instance;
std::atomic<uint64_t> CsdkLifecycleObject::s_quitRunId{0};

bool CsdkLifecycleObject::IsQuit() {
    auto* engine = engine::Engine::Current();
    return engine && engine->runId() == s_quitRunId.load();
}

std::shared_ptr<CsdkLifecycleObject> CsdkLifecycleObject::GetInstance() {
    auto* engine = engine::Engine::Current();
    if (!engine || IsQuit()) return nullptr;
    // The static pointer can outlive the component's scene object, hence the Alive test and not a
    // null test. A replacement starts with empty lists, so actions must be bound to it again.
    if (engine::Alive(s_instance)) return s_instance;
    auto go = engine::SceneObject::Create("CsdkLifecycleObject");
    go->SetHiding(engine::ObjectHiding::HiddenAndNotSaved);
    s_instance = go->Attach<CsdkLifecycleObject>();
    engine->SurviveSceneLoads(go.get());
    return s_instance;
}

void CsdkLifecycleObject::Clear() {
    m_pauseAction.clear();
    m_destroyAction.clear();
    m_focusaAction.clear();
}

void CsdkLifecycleObject::DestroyAction(Action action) {
    if (action) m_destroyAction.push_back(std::move(action));
}

void CsdkLifecycleObject::PauseAction(Action action) {
    if (action) m_pauseAction.push_back(std::move(action));
}

void CsdkLifecycleObject::FocusaAction(Action action) {
    if (action) m_focusaAction.push_back(std::move(action));
}

void CsdkLifecycleObject::OnApplicationQuit() {
    // The mark is set before the actions run, so an action that calls GetInstance gets null and
    // cannot make a new object during the quit.
    if (auto* engine = engine::Engine::Current()) s_quitRunId.store(engine->runId());
    Run(m_destroyAction);
}

void CsdkLifecycleObject::OnApplicationPause(bool paused) {
    if (paused) Run(m_pauseAction);
}

void CsdkLifecycleObject::OnApplicationFocus(bool focused) {
    if (focused) Run(m_focusaAction);
}

void CsdkLifecycleObject::Run(const std::vector<Action>& actions) {
    // A copy: an action may change the bindings.
    const std::vector<Action> due = actions;
    for (const auto& action : due) {
        // Each action has its own try block, so one that throws a standard exception does not keep
        // the later ones from running.
        try {
            action();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("CsdkLifecycleObject action failed: ") + e.what());
        }
    }
}

}  // namespace vorn::chat
