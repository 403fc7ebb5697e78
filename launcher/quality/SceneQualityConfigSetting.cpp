/*
 * Connects a scene's quality tables to the preset system. Awake registers one callback for both
 * shadow and water changes and applies the current table, later changes apply it again, and
 * OnDestroy removes the callbacks.
 */
#include "launcher/quality/SceneQualityConfigSetting.h"

#include "engine/core/MainThreadCheck.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/DeviceGpuInfoType.h"
#include "launcher/quality/QualitySetEffective.h"

namespace vorn::launcher {
namespace {
constexpr int kShadow = static_cast<int>(DeviceGpuInfoType::Shadow);
constexpr int kWater = static_cast<int>(DeviceGpuInfoType::Water);
}  // namespace

void SceneQualityConfigSetting::Awake() {
    inst_ = this;
    if (CustomQualityManager::QualityChangeCount() <= 1) return;
    // The callback holds a weak reference, so it neither keeps the component alive nor touches one
    // that is gone.
    std::weak_ptr<Component> self = weak_from_this();
    const auto reapply = [self] {
        if (auto c = self.lock(); engine::Alive(c))
            static_cast<SceneQualityConfigSetting&>(*c).QualityChange();
    };
    shadowHook_ = CustomQualityManager::AddQualityChange(kShadow, reapply);
    waterHook_ = CustomQualityManager::AddQualityChange(kWater, reapply);
    EffectiveSub(curIndex);
}

void SceneQualityConfigSetting::OnDestroy() {
    // A component that woke later may already have taken over inst_, and it must not be cleared
    // then.
    if (inst_ == this) inst_ = nullptr;
    CustomQualityManager::RemoveQualityChange(kShadow, shadowHook_);
    CustomQualityManager::RemoveQualityChange(kWater, waterHook_);
    shadowHook_ = waterHook_ = 0;
}

void SceneQualityConfigSetting::EffectiveSub(int index) {
    VORN_MAIN_THREAD_ONLY("SceneQualityConfigSetting::EffectiveSub");
    // An ignored index leaves curIndex unchanged, so QualityChange goes on using the last valid
    // table.
    if (index < 0 || index >= static_cast<int>(QualityBaseConfigAssets.size())) return;
    curIndex = index;
    QualitySetEffective::Inst().EffectiveSub(
        QualityBaseConfigAssets[static_cast<size_t>(index)].get());
}

}  // namespace vorn::launcher
