#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "launcher/quality/QualityLevelTypes.h"

namespace vorn::launcher {

// One row of shadow settings.
struct ShadowInfo {
    float m_ShadowDistance = 50;
    ShadowCascadesOption m_ShadowCascades = ShadowCascadesOption::NoCascades;
    float m_Cascade2Split = 0.25f;
    // The widths of the first three of four cascades.
    std::array<float, 3> m_Cascade4Split = {0.067f, 0.2f, 0.467f};
    float m_ShadowDepthBias = 1;
    float m_ShadowNormalBias = 1;
    bool m_SoftShadowsSupported = false;

    float ConversionCascade2() const { return m_Cascade2Split; }
    // The cumulative splits (x, x + y, x + y + z).
    std::array<float, 3> ConversionCascade4() const {
        return {m_Cascade4Split[0], m_Cascade4Split[0] + m_Cascade4Split[1],
                m_Cascade4Split[0] + m_Cascade4Split[1] + m_Cascade4Split[2]};
    }
};

// One row of water settings.
struct WaterInfo {
    int m_LodResolution = 256;
    bool m_ApplyNormalMapping = true;
    bool m_SubsurfaceScattering = true;
    bool m_SubSurfaceShallowColor = true;
    bool m_VarySmoothEssoverDistance = true;
    bool m_Transparency = true;
    bool m_Caustics = true;
    bool m_Planarreflections = true;
    bool m_OverrideReflectionCubemap = true;
    bool m_ProceduralSky = true;
    bool m_LightIntensityMax = true;
    float m_EnvironmentIntensityMultiplier = 1;
    bool m_Wave = true;
};

// The shadow and water tables of a scene, a data asset of the launcher package. Its stored
// form is a JSON object whose keys are the member names below; enumerations are stored as
// their numbers, the four cascade splits as a list of three numbers. A member missing from
// the text keeps its default.
struct QualityBaseConfigAsset {
    // Indexed by shadow level.
    std::vector<ShadowQualityType> m_ShadowTypes = {ShadowQualityType::Off, ShadowQualityType::Low,
                                                    ShadowQualityType::High,
                                                    ShadowQualityType::Extreme};
    std::vector<ShadowInfo> m_ShadowInfos = std::vector<ShadowInfo>(4);
    ShadowQualityType curShadowType = ShadowQualityType::Low;  // editor selection only
    // Indexed by water level + 1.
    std::vector<WaterInfo> m_WaterInfos = std::vector<WaterInfo>(5);
    WaterQualityType curWaterType = WaterQualityType::Low;  // editor selection only
};

}  // namespace vorn::launcher
