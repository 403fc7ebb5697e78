/*
 * Runs a state machine with a single layer: named states with their clips, a current state,
 * pending triggers, and transitions tried in the order they were added. Update takes at most one
 * transition, then runs the writers registered for the current state and notifies the listeners
 * among the object's components. Play switches the state at once, without a trigger, and leaves
 * the writers to the next Update or ApplyAnimatedProperties call.
 */
#include "engine/core/Animator.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {

void Animator::AddState(std::string_view name, std::vector<AnimatorClipInfo> clips) {
    VORN_MAIN_THREAD_ONLY("Animator::AddState");
    // A repeated name is ignored as a whole, so the clips given first stay.
    if (name.empty() || HasState(name)) return;
    states_.emplace_back(name);
    clips_[std::string(name)] = std::move(clips);
    // The first state added becomes the current one, so no Play is needed to begin.
    if (current_.empty()) current_ = states_.front();
}

bool Animator::HasState(std::string_view name) const {
    VORN_MAIN_THREAD_ONLY("Animator::HasState");
    return std::find(states_.begin(), states_.end(), name) != states_.end();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    VORN_MAIN_THREAD_ONLY("Animator::GetCurrentAnimatorStateInfo");
    if (layer != 0 || current_.empty()) return {};
    auto clips = GetCurrentAnimatorClipInfo(0);
    return {current_, clips.empty() ? 0 : clips.front().length};
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    VORN_MAIN_THREAD_ONLY("Animator::GetCurrentAnimatorClipInfo");
    if (layer != 0) return {};
    auto it = clips_.find(current_);
    return it == clips_.end() ? std::vector<AnimatorClipInfo>{} : it->second;
}

bool Animator::LeadsTo(std::string_view trigger, std::string_view state) const {
    VORN_MAIN_THREAD_ONLY("Animator::LeadsTo");
    // The first transition the trigger fires from here is the one the update takes.
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (t.trigger != trigger || !HasState(t.to)) continue;
        // The first match decides even when it leads elsewhere: if one trigger has idle to run
        // added before idle to jump, asking about jump from idle answers false.
        return t.to == state;
    }
    return false;
}

bool Animator::GetBool(std::string_view name) const {
    VORN_MAIN_THREAD_ONLY("Animator::GetBool");
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::Play(std::string_view stateName) {
    VORN_MAIN_THREAD_ONLY("Animator::Play");
    if (!HasState(stateName)) {
        Debug::LogWarning("Animator" +
                          (sceneObject() ? " on " + sceneObject()->name() : std::string()) +
                          ": no state named " + std::string(stateName));
        return;
    }
    current_ = std::string(stateName);
}

void Animator::AddTransition(std::string_view from, std::string_view trigger, std::string_view to) {
    VORN_MAIN_THREAD_ONLY("Animator::AddTransition");
    transitions_.push_back({std::string(from), std::string(trigger), std::string(to)});
}

void Animator::SetTrigger(std::string_view name) {
    VORN_MAIN_THREAD_ONLY("Animator::SetTrigger");
    triggers_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    VORN_MAIN_THREAD_ONLY("Animator::ResetTrigger");
    triggers_.erase(std::string(name));
}

void Animator::Update() {
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        // A trigger without a usable transition stays pending and can still fire in a later
        // Update, once the current state fits or the target state has been added.
        if (!triggers_.contains(t.trigger) || !HasState(t.to)) continue;
        triggers_.erase(t.trigger);
        current_ = t.to;
        // Without this stop the loop would go on against the new state. With a to b and b to c
        // both triggered, this call ends in b and the next one reaches c.
        break;
    }
    // Runs even when no transition was taken, so the state's values are written again on each
    // update.
    ApplyAnimatedProperties();
}

void Animator::AddStateProperty(std::string_view state, std::function<void()> write) {
    VORN_MAIN_THREAD_ONLY("Animator::AddStateProperty");
    if (write) properties_[std::string(state)].push_back(std::move(write));
}

void Animator::ApplyAnimatedProperties() {
    VORN_MAIN_THREAD_ONLY("Animator::ApplyAnimatedProperties");
    if (auto it = properties_.find(current_); it != properties_.end()) {
        auto writers = it->second;  // a writer may add writers
        for (auto& write : writers) {
            // Each writer is caught on its own, so one that throws is logged and the rest still
            // run.
            try {
                write();
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }
    auto* object = sceneObject();
    if (!object) return;
    auto components = object->components();  // a listener may add or remove components
    for (auto& c : components) {
        auto* listener = dynamic_cast<AnimatedPropertiesListener*>(c.get());
        // The list is a copy, so it can still hold a component that an earlier listener destroyed.
        if (!listener || c->IsDestroyed()) continue;
        try {
            listener->OnDidApplyAnimationProperties();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace vorn::engine
