#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace vorn::launcher {

// The logo: it survives scene loads from its first frame and is shown for at least duration
// seconds of real time. Main thread only.
class UILogo : public engine::Component {
public:
    float duration = 2.5f;
    float startTime() const { return _startTime; }

    // Finishes once the logo has been shown for at least duration, checked at fixed steps.
    engine::Coroutine Wait();

protected:
    void Start() override;

private:
    float _startTime = 0;
};

}  // namespace vorn::launcher
