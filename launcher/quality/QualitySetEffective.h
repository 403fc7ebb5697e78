#pragma once

#include <memory>
#include <optional>

#include "launcher/quality/QualityBaseConfigAsset.h"
#include "launcher/quality/QualityConfigAsset.h"
#include "launcher/quality/QualityRuntimeData.h"

namespace vorn::launcher {

// Turns the current preset's levels into engine settings through the quality tables:
// render scale, frame rate and texture limit from the launcher's global table, shadows and
// water from a scene's table. A level that indexes no row of its table is logged and the
// engine value stays as it was. Main thread only.
class QualitySetEffective {
public:
    // Made on first use.
    static QualitySetEffective& Inst();
    // A fresh instance on next use (tests).
    static void Reset();

    // Copies the table's arrays (the defaults stay for a null table, logged) and hangs the
    // render-scale, frame and texture effects on aspects 5, 6 and 7. Applies nothing itself.
    void Init(std::shared_ptr<const QualityConfigAsset> asset);
    void EffectiveAll();
    void EffectiveRenderScale();
    void EffectiveFrame();
    void EffectiveTexture();
    // Nothing without a table.
    void EffectiveShadow(const QualityBaseConfigAsset* asset);
    void EffectiveWater(const QualityBaseConfigAsset* asset);
    // Shadow, then water.
    void EffectiveSub(const QualityBaseConfigAsset* asset);

    // The current preset's environment, model and particle levels; 0 before Init.
    int GetEnvironmentQuality() const;
    int GetSceneMeshQuality() const;
    int GetParticleQuality() const;

    const std::optional<QualityRuntimeData>& runtimeData() const { return data_; }

    ~QualitySetEffective();

private:
    QualitySetEffective() = default;
    void Unhook();

    std::optional<QualityRuntimeData> data_;
    int renderScaleHook_ = 0, frameHook_ = 0, textureHook_ = 0;
};

}  // namespace vorn::launcher
