#include "launcher/quality/QualityConfigAsset.h"

#include <nlohmann/json.hpp>

namespace vorn::launcher {

using Json = nlohmann::ordered_json;

namespace {
// A member missing from the text keeps its default; one of the wrong kind throws.
template <class T>
void Read(const Json& j, const char* key, T& member) {
    if (auto it = j.find(key); it != j.end()) it->get_to(member);
}
}  // namespace

void to_json(Json& j, const ShadowInfo& s) {
    j = Json{{"m_ShadowDistance", s.m_ShadowDistance},
             {"m_ShadowCascades", s.m_ShadowCascades},
             {"m_Cascade2Split", s.m_Cascade2Split},
             {"m_Cascade4Split", s.m_Cascade4Split},
             {"m_ShadowDepthBias", s.m_ShadowDepthBias},
             {"m_ShadowNormalBias", s.m_ShadowNormalBias},
             {"m_SoftShadowsSupported", s.m_SoftShadowsSupported}};
}
void from_json(const Json& j, ShadowInfo& s) {
    Read(j, "m_ShadowDistance", s.m_ShadowDistance);
    Read(j, "m_ShadowCascades", s.m_ShadowCascades);
    Read(j, "m_Cascade2Split", s.m_Cascade2Split);
    Read(j, "m_Cascade4Split", s.m_Cascade4Split);
    Read(j, "m_ShadowDepthBias", s.m_ShadowDepthBias);
    Read(j, "m_ShadowNormalBias", s.m_ShadowNormalBias);
    Read(j, "m_SoftShadowsSupported", s.m_SoftShadowsSupported);
}

void to_json(Json& j, const WaterInfo& w) {
    j = Json{{"m_LodResolution", w.m_LodResolution},
             {"m_ApplyNormalMapping", w.m_ApplyNormalMapping},
             {"m_SubsurfaceScattering", w.m_SubsurfaceScattering},
             {"m_SubSurfaceShallowColor", w.m_SubSurfaceShallowColor},
             {"m_VarySmoothEssoverDistance", w.m_VarySmoothEssoverDistance},
             {"m_Transparency", w.m_Transparency},
             {"m_Caustics", w.m_Caustics},
             {"m_Planarreflections", w.m_Planarreflections},
             {"m_OverrideReflectionCubemap", w.m_OverrideReflectionCubemap},
             {"m_ProceduralSky", w.m_ProceduralSky},
             {"m_LightIntensityMax", w.m_LightIntensityMax},
             {"m_EnvironmentIntensityMultiplier", w.m_EnvironmentIntensityMultiplier},
             {"m_Wave", w.m_Wave}};
}
void from_json(const Json& j, WaterInfo& w) {
    Read(j, "m_LodResolution", w.m_LodResolution);
    Read(j, "m_ApplyNormalMapping", w.m_ApplyNormalMapping);
    Read(j, "m_SubsurfaceScattering", w.m_SubsurfaceScattering);
    Read(j, "m_SubSurfaceShallowColor", w.m_SubSurfaceShallowColor);
    Read(j, "m_VarySmoothEssoverDistance", w.m_VarySmoothEssoverDistance);
    Read(j, "m_Transparency", w.m_Transparency);
    Read(j, "m_Caustics", w.m_Caustics);
    Read(j, "m_Planarreflections", w.m_Planarreflections);
    Read(j, "m_OverrideReflectionCubemap", w.m_OverrideReflectionCubemap);
    Read(j, "m_ProceduralSky", w.m_ProceduralSky);
    Read(j, "m_LightIntensityMax", w.m_LightIntensityMax);
    Read(j, "m_EnvironmentIntensityMultiplier", w.m_EnvironmentIntensityMultiplier);
    Read(j, "m_Wave", w.m_Wave);
}

void to_json(Json& j, const TextureInfo& t) {
    j = Json{{"m_LowTurnOn", t.m_LowTurnOn},
             {"m_MiddleTurnOn", t.m_MiddleTurnOn},
             {"m_HighTurnOn", t.m_HighTurnOn}};
}
void from_json(const Json& j, TextureInfo& t) {
    Read(j, "m_LowTurnOn", t.m_LowTurnOn);
    Read(j, "m_MiddleTurnOn", t.m_MiddleTurnOn);
    Read(j, "m_HighTurnOn", t.m_HighTurnOn);
}

Result<QualityConfigAsset> QualityConfigAsset::FromJson(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Error{-1, "quality configuration: the text is not a JSON object"};
    QualityConfigAsset a;
    try {
        Read(j, "m_ShadowTypes", a.m_ShadowTypes);
        Read(j, "m_ShadowInfos", a.m_ShadowInfos);
        Read(j, "curShadowType", a.curShadowType);
        Read(j, "m_WaterInfos", a.m_WaterInfos);
        Read(j, "curWaterType", a.curWaterType);
        Read(j, "m_RenderScaleInfos", a.m_RenderScaleInfos);
        Read(j, "m_FrameTypes", a.m_FrameTypes);
        Read(j, "m_FrameInfos", a.m_FrameInfos);
        Read(j, "m_TextureTypes", a.m_TextureTypes);
        Read(j, "m_TextureInfos", a.m_TextureInfos);
        Read(j, "curRenderScaleType", a.curRenderScaleType);
        Read(j, "curFrameType", a.curFrameType);
        Read(j, "curTextureType", a.curTextureType);
    } catch (const nlohmann::json::exception& e) {
        return Error{-1, std::string("quality configuration: ") + e.what()};
    }
    return a;
}

std::string QualityConfigAsset::ToJson() const {
    Json j{{"m_ShadowTypes", m_ShadowTypes},
           {"m_ShadowInfos", m_ShadowInfos},
           {"curShadowType", curShadowType},
           {"m_WaterInfos", m_WaterInfos},
           {"curWaterType", curWaterType},
           {"m_RenderScaleInfos", m_RenderScaleInfos},
           {"m_FrameTypes", m_FrameTypes},
           {"m_FrameInfos", m_FrameInfos},
           {"m_TextureTypes", m_TextureTypes},
           {"m_TextureInfos", m_TextureInfos},
           {"curRenderScaleType", curRenderScaleType},
           {"curFrameType", curFrameType},
           {"curTextureType", curTextureType}};
    return j.dump(2);
}

}  // namespace vorn::launcher
