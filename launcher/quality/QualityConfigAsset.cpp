/*
 * Moves the global quality table between its C++ structs and JSON text. Each Fields overload pairs
 * stored keys with members once, and that single list serves both directions: WriteFields takes a
 * const record, ReadFields a mutable one. FromJson and ToJson start from the whole table, and the
 * rows inside its vectors go through the to_json and from_json pairs.
 */
#include "launcher/quality/QualityConfigAsset.h"

#include "launcher/quality/StoredFields.h"

namespace vorn::launcher {

// The key strings are the stored format. A key changed here no longer matches texts already
// written, and the member then keeps its default instead of failing.
template <StoredRecordOf<ShadowInfo> Record, class Visit>
void Fields(Record& s, Visit&& visit) {
    visit("m_ShadowDistance", s.m_ShadowDistance);
    visit("m_ShadowCascades", s.m_ShadowCascades);
    visit("m_Cascade2Split", s.m_Cascade2Split);
    // Stored as widths, not cumulative splits: the default 0.067, 0.2, 0.467 is written as it
    // stands and summed only by ConversionCascade4.
    visit("m_Cascade4Split", s.m_Cascade4Split);
    visit("m_ShadowDepthBias", s.m_ShadowDepthBias);
    visit("m_ShadowNormalBias", s.m_ShadowNormalBias);
    visit("m_SoftShadowsSupported", s.m_SoftShadowsSupported);
}

template <StoredRecordOf<WaterInfo> Record, class Visit>
void Fields(Record& w, Visit&& visit) {
    visit("m_LodResolution", w.m_LodResolution);
    visit("m_ApplyNormalMapping", w.m_ApplyNormalMapping);
    visit("m_SubsurfaceScattering", w.m_SubsurfaceScattering);
    visit("m_SubSurfaceShallowColor", w.m_SubSurfaceShallowColor);
    visit("m_VarySmoothEssoverDistance", w.m_VarySmoothEssoverDistance);
    visit("m_Transparency", w.m_Transparency);
    visit("m_Caustics", w.m_Caustics);
    visit("m_Planarreflections", w.m_Planarreflections);
    visit("m_OverrideReflectionCubemap", w.m_OverrideReflectionCubemap);
    visit("m_ProceduralSky", w.m_ProceduralSky);
    visit("m_LightIntensityMax", w.m_LightIntensityMax);
    visit("m_EnvironmentIntensityMultiplier", w.m_EnvironmentIntensityMultiplier);
    visit("m_Wave", w.m_Wave);
}

template <StoredRecordOf<TextureInfo> Record, class Visit>
void Fields(Record& t, Visit&& visit) {
    visit("m_LowTurnOn", t.m_LowTurnOn);
    visit("m_MiddleTurnOn", t.m_MiddleTurnOn);
    visit("m_HighTurnOn", t.m_HighTurnOn);
}

// Inherited members are listed beside the table's own, so the JSON is one flat object. A new
// member needs a line here, or it is neither saved nor loaded.
template <StoredRecordOf<QualityConfigAsset> Record, class Visit>
void Fields(Record& a, Visit&& visit) {
    visit("m_ShadowTypes", a.m_ShadowTypes);
    visit("m_ShadowInfos", a.m_ShadowInfos);
    visit("curShadowType", a.curShadowType);
    visit("m_WaterInfos", a.m_WaterInfos);
    visit("curWaterType", a.curWaterType);
    visit("m_RenderScaleInfos", a.m_RenderScaleInfos);
    visit("m_FrameTypes", a.m_FrameTypes);
    visit("m_FrameInfos", a.m_FrameInfos);
    visit("m_TextureTypes", a.m_TextureTypes);
    visit("m_TextureInfos", a.m_TextureInfos);
    visit("curRenderScaleType", a.curRenderScaleType);
    visit("curFrameType", a.curFrameType);
    visit("curTextureType", a.curTextureType);
}

// These free functions are found by argument-dependent lookup when a vector of rows is converted,
// so they must stay in the namespace of the row types.
void to_json(StoredJson& j, const ShadowInfo& s) {
    WriteFields(j, s);
}
void from_json(const StoredJson& j, ShadowInfo& s) {
    ReadFields(j, s);
}
void to_json(StoredJson& j, const WaterInfo& w) {
    WriteFields(j, w);
}
void from_json(const StoredJson& j, WaterInfo& w) {
    ReadFields(j, w);
}
void to_json(StoredJson& j, const TextureInfo& t) {
    WriteFields(j, t);
}
void from_json(const StoredJson& j, TextureInfo& t) {
    ReadFields(j, t);
}

Result<QualityConfigAsset> QualityConfigAsset::FromJson(const std::string& text) {
    return ParseStoredTable<QualityConfigAsset>(text, "quality configuration");
}

std::string QualityConfigAsset::ToJson() const {
    return DumpStoredTable(*this);
}

}  // namespace vorn::launcher
