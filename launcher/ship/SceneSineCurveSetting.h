#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "launcher/ship/SineCurveInfo.h"

namespace vorn::launcher {

// In the ship scene: the wave motions per ship type. Inst is the one that woke last, cleared
// when that one is destroyed. Main thread only.
class SceneSineCurveSetting : public engine::Component {
public:
    static std::shared_ptr<SceneSineCurveSetting> Inst();

    std::vector<SineCurveInfo> SineCurveInfos;

    // The first entry for the type, or null.
    SineCurveInfo* GetSineCurveInfo(GShipType shipType);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline std::weak_ptr<SceneSineCurveSetting> inst_;
};

}  // namespace vorn::launcher
