#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "launcher/quality/QualityBaseConfigAsset.h"

namespace vorn::launcher {

// Placed in a scene: picks the scene's shadow and water table and applies it again whenever
// the shadow or water level changes. Inst is the one that woke last, and is cleared when that
// one is destroyed. Main thread only.
class SceneQualityConfigSetting : public engine::Component {
public:
    static SceneQualityConfigSetting* Inst() { return inst_; }

    std::vector<std::shared_ptr<const QualityBaseConfigAsset>> QualityBaseConfigAssets;
    int curIndex = 0;

    // Applies the table at index; a negative index or one past the tables is ignored.
    void EffectiveSub(int index);
    // Applies the current table again.
    void QualityChange() { EffectiveSub(curIndex); }
    int GetCurIndex() const { return curIndex; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline SceneQualityConfigSetting* inst_ = nullptr;
    int shadowHook_ = 0, waterHook_ = 0;
};

}  // namespace vorn::launcher
