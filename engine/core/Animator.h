#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace vorn::engine {

// Told after an animator on the same object has applied its animated properties, so that a
// component can rebuild what depends on them.
class AnimatedPropertiesListener {
public:
    virtual ~AnimatedPropertiesListener() = default;
    virtual void OnDidApplyAnimationProperties() = 0;
};

// A state machine of named animation states. The first state added is the one it starts in.
// Play switches at once; a trigger stays set until a transition uses it (one per frame, at
// the animator's update, in the order the transitions were added) or it is reset.
// Every update, once the transitions are done, the current state's animated properties are
// applied (the writers added for it, in order) and then every AnimatedPropertiesListener
// component on the object is told. Main thread only.
class Animator : public Component {
public:
    void AddState(std::string_view name);
    bool HasState(std::string_view name) const;
    // "" while it has no state.
    const std::string& currentStateName() const { return current_; }
    bool IsInState(std::string_view name) const { return !current_.empty() && current_ == name; }
    // An unknown state is reported on the console as a warning and changes nothing.
    void Play(std::string_view stateName);

    // From "" means from any state.
    void AddTransition(std::string_view from, std::string_view trigger, std::string_view to);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const { return triggers_.contains(std::string(name)); }

    // A writer of an animated property, run while the animator is in that state.
    void AddStateProperty(std::string_view state, std::function<void()> write);
    // Writes the current state's properties and tells the listeners; the update does this.
    void ApplyAnimatedProperties();

protected:
    void Update() override;

private:
    struct Transition {
        std::string from, trigger, to;
    };
    std::vector<std::string> states_;
    std::string current_;
    std::vector<Transition> transitions_;
    std::set<std::string> triggers_;
    std::map<std::string, std::vector<std::function<void()>>, std::less<>> properties_;
};

}  // namespace vorn::engine
