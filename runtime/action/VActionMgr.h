#pragma once

#include "engine/core/Component.h"

namespace vorn::runtime {

// Cancels every live VAction when it is destroyed (with its scene, as it is not kept across
// scene loads).
class VActionMgr : public engine::Component {
public:
    // Main thread: the live manager, created on the scene object "VActionMgr" when missing.
    static VActionMgr* Instance();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace vorn::runtime
