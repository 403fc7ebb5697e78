#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace vorn::chat {

// Drives the voice service from the frame loop: its poll once per frame (which delivers the
// completion events), pause and resume with the application's focus, and uninit at quit.
// Lives on a hidden scene object kept across scene loads.
class GmeEnginePollHelper final : public engine::Component {
public:
    // Main thread: the scene object "GmeEnginePollHelper" with the helper on it.
    static std::shared_ptr<GmeEnginePollHelper> CreateEnginePollHelper();
    // Destroys the helper and its object; true, also with no helper.
    static bool DestroyEnginePollHelper(const std::shared_ptr<GmeEnginePollHelper>& helper);

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    friend class engine::SceneObject;
    GmeEnginePollHelper() = default;
};

}  // namespace vorn::chat
