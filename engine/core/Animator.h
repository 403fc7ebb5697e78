#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace vorn::engine {

// A state machine of named animation states. The first state added is the one it starts in.
// Play switches at once; a trigger stays set until a transition uses it (one per frame, at
// the animator's update, in the order the transitions were added) or it is reset.
// Main thread only.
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
};

}  // namespace vorn::engine
