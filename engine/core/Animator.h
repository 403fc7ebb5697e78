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

// A clip an animation state plays: its name and length in seconds.
struct AnimatorClipInfo {
    std::string name;
    float length = 0;
};

// The state an animator's layer is in.
struct AnimatorStateInfo {
    std::string name;
    // The length of its first clip in seconds, 0 without clips.
    float length = 0;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

// A state machine of named animation states on one layer (layer 0). The first state added is
// the one it starts in. Play switches at once; a trigger stays set until a transition uses it
// or it is reset. Transitions are instant: at the animator's update (one per frame, in the
// order the transitions were added) the state changes, so a trigger set in frame n shows as
// the current state in frame n + 1, and a wait for its clip starts there.
// Every update, once the transitions are done, the current state's animated properties are
// applied (the writers added for it, in order) and then every AnimatedPropertiesListener
// component on the object is told. Main thread only.
class Animator : public Component {
public:
    // A state with the clips it plays (the first one gives its length).
    void AddState(std::string_view name, std::vector<AnimatorClipInfo> clips = {});
    bool HasState(std::string_view name) const;
    // "" while it has no state.
    const std::string& currentStateName() const { return current_; }
    bool IsInState(std::string_view name) const { return !current_.empty() && current_ == name; }
    // Layer 0 only; another layer answers an empty state and no clips.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // An unknown state is reported on the console as a warning and changes nothing.
    void Play(std::string_view stateName);

    // From "" means from any state.
    void AddTransition(std::string_view from, std::string_view trigger, std::string_view to);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const { return triggers_.contains(std::string(name)); }
    // Whether the trigger, set now, would take the animator from its current state to the
    // state (a transition from that state or from any state leads there on it).
    bool LeadsTo(std::string_view trigger, std::string_view state) const;
    void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    // False for a parameter never set.
    bool GetBool(std::string_view name) const;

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
    std::map<std::string, std::vector<AnimatorClipInfo>, std::less<>> clips_;
    std::map<std::string, bool, std::less<>> bools_;
    std::string current_;
    std::vector<Transition> transitions_;
    std::set<std::string> triggers_;
    std::map<std::string, std::vector<std::function<void()>>, std::less<>> properties_;
};

}  // namespace vorn::engine
