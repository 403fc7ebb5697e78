#pragma once

#include <memory>

#include "engine/core/Vectors.h"

namespace vorn::engine {

// The settings of the render pipeline that the quality code writes and the pipeline reads
// each frame: shadow cascades, distance and biases, and the main light's shadow map.
// The stand-in draws no 3-D scene; these are plain values. Main thread only.
struct RenderSettingsAsset {
    // 1, 2 or 4.
    int shadowCascadeCount = 1;
    float cascade2Split = 0.25f;
    // The cumulative ends of the first three of four cascades.
    Vector3 cascade4Split{0.067f, 0.2f, 0.467f};
    float shadowDistance = 50;
    float shadowDepthBias = 1;
    float shadowNormalBias = 1;
    int mainLightShadowmapResolution = 2048;
    bool supportsMainLightShadows = true;
    bool supportsSoftShadows = false;

    // The pipeline in use; null when the project has none (tests may set it).
    static std::shared_ptr<RenderSettingsAsset> Current();
    static void SetCurrent(std::shared_ptr<RenderSettingsAsset> asset);
    // A fresh pipeline with the defaults (tests).
    static void Reset();
};

}  // namespace vorn::engine
