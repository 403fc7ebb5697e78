/*
 * Applies the levels of the current preset to the engine by looking each one up in a quality
 * table. Init copies the global table and registers callbacks, so a change of render scale, frame
 * or texture level runs the matching Effective method. Until Init has run, those three methods do
 * nothing. Shadows and water use a table passed in by the caller and do not need Init. Levels are
 * read from CustomQualityManager at each call and are not cached here.
 */
#include "launcher/quality/QualitySetEffective.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/rendering/OceanSettings.h"
#include "engine/rendering/RenderSettingsAsset.h"
#include "engine/rendering/RenderingValues.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/DeviceGpuInfoType.h"

namespace vorn::launcher {
namespace {

// Holding the instance through a pointer lets Reset destroy it and a later Inst build a new one,
// which a plain static object would not allow.
std::unique_ptr<QualitySetEffective>& Slot() {
    static std::unique_ptr<QualitySetEffective> inst;  // main thread only
    return inst;
}

// The result can be negative: water and render scale both have a level of -1, which is why their
// lookups add 1.
int Level(DeviceGpuInfoType aspect) {
    return CustomQualityManager::GetQualityByType(static_cast<int>(aspect));
}

// The row of a table at an index that came from a level, or null (logged).
template <class T>
const T* At(const std::vector<T>& table, int index, const char* name) {
    // The sign is tested before the cast, since -1 as size_t would become a huge index. The
    // pointer answered points into the table and holds only while that vector is unchanged.
    if (index >= 0 && index < static_cast<int>(table.size()))
        return &table[static_cast<size_t>(index)];
    engine::Debug::LogError(std::string("QualitySetEffective: index ") + std::to_string(index) +
                            " is outside " + name + " of " + std::to_string(table.size()));
    return nullptr;
}

// Enumerations are stored as plain numbers, so a table can hold a value outside the list. Such a
// value matches no case and gives one cascade, the same as NoCascades.
int CascadeCount(ShadowCascadesOption option) {
    switch (option) {
        case ShadowCascadesOption::TwoCascades:
            return 2;
        case ShadowCascadesOption::FourCascades:
            return 4;
        case ShadowCascadesOption::NoCascades:
            break;
    }
    return 1;
}

}  // namespace

QualitySetEffective& QualitySetEffective::Inst() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::Inst");
    if (!Slot()) Slot().reset(new QualitySetEffective());
    return *Slot();
}

// Destroying the instance also removes its callbacks through the destructor. References obtained
// from Inst earlier dangle afterwards.
void QualitySetEffective::Reset() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::Reset");
    Slot().reset();
}

// The registered callbacks capture this, so they must be gone before the object is.
QualitySetEffective::~QualitySetEffective() {
    Unhook();
}

// Also runs while the ids are still 0, from a first Init or from the destructor of an instance
// that was never initialised. Clearing them afterwards keeps a later call from passing an id that
// has already been removed.
void QualitySetEffective::Unhook() {
    using M = CustomQualityManager;
    M::RemoveQualityChange(static_cast<int>(DeviceGpuInfoType::RenderScale), renderScaleHook_);
    M::RemoveQualityChange(static_cast<int>(DeviceGpuInfoType::Frame), frameHook_);
    M::RemoveQualityChange(static_cast<int>(DeviceGpuInfoType::Texture), textureHook_);
    renderScaleHook_ = frameHook_ = textureHook_ = 0;
}

void QualitySetEffective::Init(std::shared_ptr<const QualityConfigAsset> asset) {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::Init");
    // Starts again from the defaults, so a second Init with a null table drops the values of the
    // first. From here on data_ is set, which is what lets the effects run.
    data_.emplace();
    if (asset) {
        // The arrays are copied, so the asset need not outlive this call. Its shadow and water
        // tables are not taken: those effects read the table they are given.
        data_->m_RenderScaleInfos = asset->m_RenderScaleInfos;
        data_->m_FrameTypes = asset->m_FrameTypes;
        data_->m_FrameInfos = asset->m_FrameInfos;
        data_->m_TextureTypes = asset->m_TextureTypes;
        data_->m_TextureInfos = asset->m_TextureInfos;
    } else {
        engine::Debug::LogError("QualitySetEffective.Init: no quality table; its defaults serve");
    }
    // A second Init replaces the hooks of the first rather than doubling them.
    Unhook();
    using M = CustomQualityManager;
    renderScaleHook_ = M::AddQualityChange(static_cast<int>(DeviceGpuInfoType::RenderScale),
                                           [this] { EffectiveRenderScale(); });
    frameHook_ = M::AddQualityChange(static_cast<int>(DeviceGpuInfoType::Frame),
                                     [this] { EffectiveFrame(); });
    textureHook_ = M::AddQualityChange(static_cast<int>(DeviceGpuInfoType::Texture),
                                       [this] { EffectiveTexture(); });
}

void QualitySetEffective::EffectiveAll() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveAll");
    EffectiveRenderScale();
    EffectiveFrame();
    EffectiveTexture();
}

void QualitySetEffective::EffectiveRenderScale() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveRenderScale");
    if (!data_) return;
    const int r = Level(DeviceGpuInfoType::RenderScale);
    // Levels start at VeryLow = -1, so level -1 reads row 0 and High = 2 reads row 3. Dividing by
    // 100.0f keeps the fraction: 75 gives 0.75, where integer division would give 0.
    if (const int* percent = At(data_->m_RenderScaleInfos, r + 1, "m_RenderScaleInfos"))
        CustomQualityManager::SetRenderScale(static_cast<float>(*percent) / 100.0f);
}

void QualitySetEffective::EffectiveFrame() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveFrame");
    if (!data_) return;
    const int f = Level(DeviceGpuInfoType::Frame);
    // Two lookups: the level picks a frame type, and the type picks the rate. With the defaults,
    // level 3 gives NoLimit, whose number 3 selects 90, so even NoLimit sets a cap. Either lookup
    // can fail, and the current cap then stays.
    const FrameQualityType* type = At(data_->m_FrameTypes, f, "m_FrameTypes");
    if (!type) return;
    const int* rate = At(data_->m_FrameInfos, static_cast<int>(*type), "m_FrameInfos");
    if (!rate) return;
    if (auto* engine = engine::Engine::Current()) engine->SetFrameRateCap(*rate);
}

void QualitySetEffective::EffectiveTexture() {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveTexture");
    if (!data_) return;
    const int t = Level(DeviceGpuInfoType::Texture);
    // The level goes through m_TextureTypes first, so a table can point several levels at one row
    // or reorder them without moving the rows.
    const TextureQualityType* type = At(data_->m_TextureTypes, t, "m_TextureTypes");
    if (!type) return;
    const TextureInfo* row = At(data_->m_TextureInfos, static_cast<int>(*type), "m_TextureInfos");
    if (!row) return;
    using engine::RenderingValues;
    const int limit = RenderingValues::globalTextureMipmapLimit();
    if (row->m_LowTurnOn) {
        if (limit != 3) RenderingValues::SetGlobalTextureMipmapLimit(2);
    } else if (row->m_MiddleTurnOn) {
        if (limit != 2) RenderingValues::SetGlobalTextureMipmapLimit(1);
    } else if (limit != 0) {
        RenderingValues::SetGlobalTextureMipmapLimit(0);
    }
}

void QualitySetEffective::EffectiveShadow(const QualityBaseConfigAsset* asset) {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveShadow");
    if (!asset) return;
    const int s = Level(DeviceGpuInfoType::Shadow);
    const ShadowQualityType* type = At(asset->m_ShadowTypes, s, "m_ShadowTypes");
    if (!type) return;
    const ShadowInfo* row = At(asset->m_ShadowInfos, static_cast<int>(*type), "m_ShadowInfos");
    if (!row) return;
    // The resolution follows the level itself, not the type it maps to: level 1 gives 1024, levels
    // 2 and 3 give 2048, and others 512. A table that remaps its types therefore does not change
    // the resolution.
    const int resolution = s == 1 ? 1024 : (s == 2 || s == 3) ? 2048 : 512;
    // These two go to the manager before the pipeline is looked up, so they take effect even when
    // there is no pipeline.
    CustomQualityManager::SetSoftShadowValue(row->m_SoftShadowsSupported);
    CustomQualityManager::SetShadowResolution(resolution);
    auto pipeline = engine::RenderSettingsAsset::Current();
    if (!pipeline) {
        engine::Debug::LogWarning("QualitySetEffective: no render pipeline for the shadows");
        return;
    }
    pipeline->shadowCascadeCount = CascadeCount(row->m_ShadowCascades);
    pipeline->cascade2Split = row->ConversionCascade2();
    // The pipeline gets cumulative splits: default widths 0.067, 0.2, 0.467 become 0.067, 0.267,
    // 0.734.
    const auto splits = row->ConversionCascade4();
    pipeline->cascade4Split = {splits[0], splits[1], splits[2]};
    pipeline->shadowDistance = row->m_ShadowDistance;
    pipeline->shadowDepthBias = row->m_ShadowDepthBias;
    pipeline->shadowNormalBias = row->m_ShadowNormalBias;
    pipeline->supportsSoftShadows = row->m_SoftShadowsSupported;
    pipeline->mainLightShadowmapResolution = resolution;
    // A distance of 0 is how a row turns shadows off. Without a pipeline this point is not
    // reached, and the enabled state stays as it was.
    CustomQualityManager::SetShadowEnable(pipeline->shadowDistance > 0);
}

void QualitySetEffective::EffectiveWater(const QualityBaseConfigAsset* asset) {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveWater");
    if (!asset) return;
    const int w = Level(DeviceGpuInfoType::Water);
    // Shifted by one like the render scale: VeryLow = -1 reads row 0 and Extreme = 3 reads row 4,
    // so the default five rows cover the whole scale.
    const WaterInfo* row = At(asset->m_WaterInfos, w + 1, "m_WaterInfos");
    if (!row) return;
    // Taken by reference: the assignments below change the shared ocean settings directly, not a
    // copy.
    auto& ocean = engine::OceanSettings::Global();
    ocean.applyNormalMapping = row->m_ApplyNormalMapping;
    ocean.subsurfaceScattering = row->m_SubsurfaceScattering;
    ocean.subsurfaceShallowColour = row->m_SubSurfaceShallowColor;
    ocean.smoothnessVariesOverDistance = row->m_VarySmoothEssoverDistance;
    ocean.transparency = row->m_Transparency;
    ocean.caustics = row->m_Caustics;
    ocean.planarReflections = row->m_Planarreflections;
    ocean.overrideReflectionCubemap = row->m_OverrideReflectionCubemap;
    ocean.proceduralSky = row->m_ProceduralSky;
    ocean.lightIntensityMax = row->m_LightIntensityMax;
    ocean.waves = row->m_Wave;
    ocean.lodDataResolution = row->m_LodResolution;
    // Bloom depends on the level alone, not on the row. A table with more than five rows can let a
    // level above 3 through the lookup, and bloom then keeps its previous setting.
    if (w == -1 || w == 0)
        CustomQualityManager::SetBloomSkipIteraions(2, false);
    else if (w == 1)
        CustomQualityManager::SetBloomSkipIteraions(2, true);
    else if (w == 2 || w == 3)
        CustomQualityManager::SetBloomSkipIteraions(5, true);
    engine::RenderingValues::SetReflectionIntensity(row->m_EnvironmentIntensityMultiplier);
}

// A null table is passed on as it is, since both calls return early on it.
void QualitySetEffective::EffectiveSub(const QualityBaseConfigAsset* asset) {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::EffectiveSub");
    EffectiveShadow(asset);
    EffectiveWater(asset);
}

// The level comes from the manager, not from data_, which serves here only as the sign that Init
// has run. The two getters below work the same way.
int QualitySetEffective::GetEnvironmentQuality() const {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::GetEnvironmentQuality");
    return data_ ? Level(DeviceGpuInfoType::Environment) : 0;
}

int QualitySetEffective::GetSceneMeshQuality() const {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::GetSceneMeshQuality");
    return data_ ? Level(DeviceGpuInfoType::Model) : 0;
}

int QualitySetEffective::GetParticleQuality() const {
    VORN_MAIN_THREAD_ONLY("QualitySetEffective::GetParticleQuality");
    return data_ ? Level(DeviceGpuInfoType::Particle) : 0;
}

}  // namespace vorn::launcher
