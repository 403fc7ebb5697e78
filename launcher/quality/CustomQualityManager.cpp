/*
 * Holds the graphics settings and quality presets, stores them in the player preferences and
 * answers what the renderer should use. Presets are lists of values per aspect, filled through
 * InitQuality; settings are floats that LoadQualityManager reads from the store with defaults
 * taken from a level 0 to 2. Choosing a preset or level rewrites the settings in one batch and
 * then runs the callbacks registered per aspect. Readers put the override level, when one is set,
 * before the stored values. All state is static, and LoadQualityManager must run before callbacks
 * can be registered.
 */
#include "launcher/quality/CustomQualityManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/common/MathUtils.h"

namespace vorn::launcher {
namespace {

using S = CustomQualitySetting;
using Levels = std::array<float, 3>;

// Default values per game-quality level 0, 1, 2.
constexpr Levels DefaultHdrValues{1, 1, 1};
constexpr Levels DefaultTextureQualityValues{1, 1, 1};
constexpr Levels DefaultBloomValues{0, 1, 1};
constexpr Levels DefaultSSAOValues{0, 0, 1};
constexpr Levels DefaultDOFValues{0, 0, 1};
// Off at every level, so an override turns motion blur off even if the player switched it on.
constexpr Levels DefaultMotionBlurValues{0, 0, 0};
constexpr Levels DefaultVolumeLightValues{0, 0, 1};
constexpr Levels DefaultModelHighQualityValues{0, 1, 1};
constexpr Levels DefaultAntiAliastingValues{0, 0, 0};
// These are level numbers that RenderScale returns as integers, not scale factors.
constexpr Levels DefaultRenderScaleValues{0, 1, 2};
// Applied as the screen mode, so each change of level puts that mode back to 0.
constexpr Levels DefaultHDScreens{0, 0, 0};

// Render-pipeline switches per level.
constexpr std::array<int, 3> DepthBufferBit{32, 32, 32};
constexpr std::array<float, 3> LodBiasValues{0.8f, 0.9f, 1.0f};
constexpr std::array<bool, 3> DiteringValue{true, true, true};
constexpr std::array<bool, 3> LightFlareValues{false, true, true};
constexpr std::array<bool, 3> GGXHlghlightValues{true, true, true};
constexpr std::array<bool, 3> NormalmapValues{true, true, true};
constexpr std::array<bool, 3> SoftParticleValues{true, true, true};
constexpr std::array<bool, 3> WetnessValues{true, true, true};
constexpr std::array<LightRenderingMode, 3> lightModeValues{
    LightRenderingMode::PerPixel, LightRenderingMode::PerPixel, LightRenderingMode::PerPixel};
constexpr std::array<LightRenderingMode, 3> addtionlightModeValues = lightModeValues;

// Tables indexed by a level that came from outside: an index outside the table is logged once
// per table and level and read as the nearest row, never past the end.
std::set<std::pair<std::string, int>>& LoggedBadLevels() {
    // Grows by one entry per bad pair of table and level; Reset empties it so the messages can
    // appear again.
    static std::set<std::pair<std::string, int>> logged;  // main thread only
    return logged;
}

template <class T, size_t N>
T Row(const std::array<T, N>& table, int level, const char* name) {
    if (level >= 0 && level < static_cast<int>(N)) return table[static_cast<size_t>(level)];
    // The second member of insert's result is true only for a new pair, which limits the log to
    // one message even when the renderer asks again and again.
    if (LoggedBadLevels().insert({name, level}).second)
        engine::Debug::LogError(std::string("CustomQualityManager: level ") +
                                std::to_string(level) + " is outside the table " + name);
    // With three rows, level 7 reads row 2 and level -3 reads row 0.
    return table[level < 0 ? 0 : N - 1];
}

// Gives the raw number without a range check; callers test it against kSettingCount before using
// it as an index.
constexpr int Index(S setting) {
    return static_cast<int>(setting);
}

}  // namespace

// The text at position i is the store key of the setting numbered i. Reordering the list would
// make settings read each other's stored values, and changing a text would lose what was saved
// under it. Settings numbered 21 or higher have no key and live in memory only.
const std::array<const char*, 21> CustomQualityManager::QualityDescs = {
    "CustomQualityManager.AQuality_GameQuality",
    "CustomQualityManager.AQuality_TargetFPS",
    "CustomQualityManager.AQuality_AutoScale",
    "CustomQualityManager.AQuality_HDR",
    "CustomQualityManager.AQuality_TextureHighQuality",
    "CustomQualityManager.AQuality_RenderScale",
    "CustomQualityManager.AQuality_Bloom",
    "CustomQualityManager.AQuality_SSAO",
    "CustomQualityManager.AQuality_MotionBlur",
    "CustomQualityManager.AQuality_VolumeLight",
    "CustomQualityManager.AQuality_AntiAliasting",
    "CustomQualityManager.AQuality_ModelHighQuality",
    "CustomQualityManager.AQuality_VegetationHighQuality",
    "CustomQualityManager.AQuality_ShadowQuality",
    "CustomQualityManager.AQuality_RenderQuality",
    "CustomQualityManager.ACustomQuality_Custom",
    "CustomQualityManager.ACustomQuality_VegetationWaving",
    "CustomQualityManager.ACustomQuality_GPUTerrain",
    "CustomQualityManager.ACustomQuality_DOF",
    "CustomQualityManager.ACustomQuality_SCREEN_MODE",
    "CustomQualityManager.AWinMode",
};

// --- presets ----------------------------------------------------------------------------------

std::vector<int>* CustomQualityManager::Preset(int index) {
    // Returns a pointer to the live static list, so writing through it changes the preset at once.
    // Callers must handle null for numbers outside 0 to 5 or check the range first.
    switch (index) {
        case 0:
            return &lowQuality_;
        case 1:
            return &MidQuality_;
        case 2:
            return &HigQuality_;
        case 3:
            return &RecQuality_;
        case 4:
            return &CusQuality_;
        case 5:
            return &QualityMax_;
        default:
            return nullptr;
    }
}

// Replaces the whole list with a copy. The length is not checked here, so readers check their
// index instead. No callback runs, even when the preset being filled is the current one.
void CustomQualityManager::InitQuality(const std::vector<int>& values, int type) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::InitQuality");
    auto* preset = Preset(type);
    if (!preset) {
        engine::Debug::LogError("CustomQualityManager.InitQuality: no preset " +
                                std::to_string(type));
        return;
    }
    *preset = values;
}

// Hands out a copy, so changing it does not touch the preset. The maximum list, number 5, is
// refused here and read through GetMaxQuality.
std::optional<std::vector<int>> CustomQualityManager::GetQualityValueListByQuality(int index) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetQualityValueListByQuality");
    if (index < 0 || index > 4) return std::nullopt;
    return *Preset(index);
}

// Reads the current preset. A returned 0 may be a real value or mean that there was none: with a
// list of 10, index 10 is logged and gives 0, while a preset number outside 0 to 4 gives 0 without
// a log.
int CustomQualityManager::GetQualityByType(int index) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetQualityByType");
    const int preset = static_cast<int>(configQuality_);
    if (preset < 0 || preset > 4) return 0;
    const auto& list = *Preset(preset);
    if (index < 0 || index >= static_cast<int>(list.size())) {
        engine::Debug::LogError("CustomQualityManager.GetQualityByType: aspect " +
                                std::to_string(index) + " is outside preset " +
                                std::to_string(preset) + " of " + std::to_string(list.size()));
        return 0;
    }
    return list[static_cast<size_t>(index)];
}

// An empty optional sets a missing limit apart from a limit of 0. Until InitQuality has filled
// preset 5, every index ends here as missing.
std::optional<int> CustomQualityManager::GetMaxQuality(int index) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetMaxQuality");
    if (index < 0 || index >= static_cast<int>(QualityMax_.size())) {
        engine::Debug::LogError("CustomQualityManager.GetMaxQuality: aspect " +
                                std::to_string(index) + " is outside the maximum list of " +
                                std::to_string(QualityMax_.size()));
        return std::nullopt;
    }
    return QualityMax_[static_cast<size_t>(index)];
}

void CustomQualityManager::SetCurQuality(ConfigQuality quality) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetCurQuality");
    const int p = static_cast<int>(quality);
    if (p < 0 || p > static_cast<int>(ConfigQuality::Max)) {
        engine::Debug::LogError("CustomQualityManager.CurQuality: no preset " + std::to_string(p));
        return;
    }
    // Leaving the custom preset drops its values from memory only; the text saved in the store
    // stays.
    if (quality != ConfigQuality::Custom) CusQuality_.clear();
    // Must come before SetGameQuality, which looks at configQuality_ to learn how many aspect
    // callbacks to run.
    configQuality_ = quality;
    SetGameQuality(p);
    // SetGameQuality returns at once for numbers above 2, callbacks included, so these two presets
    // run theirs here. setQualityWithoutChange_ silences the callbacks in both places.
    if ((quality == ConfigQuality::Recommend || quality == ConfigQuality::Custom) &&
        !setQualityWithoutChange_)
        RunAspectCallbacks(Preset(p)->size());
}

// The preset's length sets how many aspects are told: a list of 8 runs slots 0 to 7, an empty list
// none. Before LoadQualityManager there are no slots, so nothing runs.
void CustomQualityManager::RunAspectCallbacks(size_t listLength) {
    // A preset longer than the aspect slots runs only the slots that exist.
    const size_t n = std::min(listLength, qualityChange_.size());
    for (size_t i = 0; i < n; ++i) HandleQualityChangeByType(static_cast<int>(i));
}

// Callbacks run in the order they were added. One removed during the run is still called this
// time, and one added waits for the next. An exception is logged and the others still run.
void CustomQualityManager::HandleQualityChangeByType(int index) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::HandleQualityChangeByType");
    if (index < 0 || index >= static_cast<int>(qualityChange_.size())) return;
    // A copy: a callback may add or remove callbacks.
    const auto callbacks = qualityChange_[static_cast<size_t>(index)];
    for (const auto& c : callbacks) {
        if (!c.fn) continue;
        try {
            c.fn();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
}

// Works only after LoadQualityManager has created the slots; before that every aspect is refused
// and 0 is returned. The id is needed together with the aspect to remove the callback.
int CustomQualityManager::AddQualityChange(int aspect, std::function<void()> callback) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::AddQualityChange");
    if (aspect < 0 || aspect >= static_cast<int>(qualityChange_.size())) {
        engine::Debug::LogError("CustomQualityManager: no change slot for aspect " +
                                std::to_string(aspect));
        return 0;
    }
    const int id = nextCallbackId_++;
    qualityChange_[static_cast<size_t>(aspect)].push_back({id, std::move(callback)});
    return id;
}

// The id is looked up only under the given aspect, so an id paired with the wrong aspect removes
// nothing.
void CustomQualityManager::RemoveQualityChange(int aspect, int id) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::RemoveQualityChange");
    if (aspect < 0 || aspect >= static_cast<int>(qualityChange_.size())) return;
    std::erase_if(qualityChange_[static_cast<size_t>(aspect)],
                  [id](const Callback& c) { return c.id == id; });
}

// Writes the values separated by commas, so 2, 0 and 1 become "2,0,1". An empty list returns early
// and leaves the previously stored text as it was. Save is not called here.
void CustomQualityManager::SaveCustomQualityValueList() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SaveCustomQualityValueList");
    if (CusQuality_.empty()) return;
    std::string text;
    for (size_t i = 0; i < CusQuality_.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(CusQuality_[i]);
    }
    engine::PlayerPreferences::SetString(kCustomQualityValueListKey, text);
}

void CustomQualityManager::SaveCurQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SaveCurQuality");
    engine::PlayerPreferences::SetInt(kCurQualityKey, static_cast<int>(configQuality_));
}

// --- settings ---------------------------------------------------------------------------------

void CustomQualityManager::LoadQualityManager() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::LoadQualityManager");
    // A second call must do nothing, because the assignment at the end would throw away the
    // callbacks registered since the first.
    if (qualityManagerInited_) return;
    qualityManagerInited_ = true;
    InitSettingValue(S::CustomQuality_TargetFPS, DefaultFPS);
    InitSettingValue(S::CustomQuality_AutoScale, 0);
    InitSettingValue(S::CustomQuality_SCREEN_MODE, 0);
    InitSettingValue(S::CustomQuality_Custom, 0);
    InitSettingValue(S::CustomQuality_GameQuality, DefaultGameQuality);
    int q = DefaultQuality();
    // Checked before the cast to size_t, where a negative level would turn into a huge index. The
    // bad number is replaced for this load only; the stored one is not rewritten.
    if (q < 0 || q > 2) {
        engine::Debug::LogError("CustomQualityManager: stored game quality " + std::to_string(q) +
                                " is not a level; its defaults come from level " +
                                std::to_string(DefaultGameQuality));
        q = DefaultGameQuality;
    }
    const auto level = static_cast<size_t>(q);
    // The level only supplies defaults from here on; a stored value wins. With nothing stored,
    // level 0 gives render scale 0 and no bloom, and level 2 gives render scale 2 with bloom.
    InitSettingValue(S::CustomQuality_RenderScale, DefaultRenderScaleValues[level]);
    InitSettingValue(S::CustomQuality_AntiAliasting, DefaultAntiAliastingValues[level]);
    InitSettingValue(S::CustomQuality_HDR, DefaultHdrValues[level]);
    InitSettingValue(S::CustomQuality_TextureHighQuality, DefaultTextureQualityValues[level]);
    InitSettingValue(S::CustomQuality_Bloom, DefaultBloomValues[level]);
    InitSettingValue(S::CustomQuality_SSAO, DefaultSSAOValues[level]);
    InitSettingValue(S::CustomQuality_DOF, DefaultDOFValues[level]);
    InitSettingValue(S::CustomQuality_MotionBlur, DefaultMotionBlurValues[level]);
    InitSettingValue(S::CustomQuality_VolumeLight, DefaultVolumeLightValues[level]);
    InitSettingValue(S::CustomQuality_ModelHighQuality, DefaultModelHighQualityValues[level]);
    // Shadow and render quality need no table, as their default is the level number itself.
    InitSettingValue(S::CustomQuality_ShadowQuality, static_cast<float>(q));
    InitSettingValue(S::CustomQuality_RenderQuality, static_cast<float>(q));
    // Creates one empty slot per aspect; this is what lets AddQualityChange accept callbacks.
    qualityChange_.assign(kAspectCount, {});
}

// Only reads the store. A default used here is not written back, so a setting that was never saved
// follows the default passed at the next load.
void CustomQualityManager::InitSettingValue(CustomQualitySetting setting, float defaultValue) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::InitSettingValue");
    const int i = Index(setting);
    if (i < 0 || i >= kSettingCount) {
        engine::Debug::LogError("CustomQualityManager: no setting " + std::to_string(i));
        return;
    }
    float value = defaultValue;
    if (i < static_cast<int>(QualityDescs.size()))
        value =
            engine::PlayerPreferences::GetFloat(QualityDescs[static_cast<size_t>(i)], defaultValue);
    customSettings_[static_cast<size_t>(i)] = value;
}

// Updates memory and the preferences entry each time, but commits only when save is true. Callers
// that change many settings pass false and let the last write commit them together.
void CustomQualityManager::SetSettingValue(CustomQualitySetting setting, float value, bool save) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetSettingValue");
    const int i = Index(setting);
    if (i < 0 || i >= kSettingCount) {
        engine::Debug::LogError("CustomQualityManager: no setting " + std::to_string(i));
        return;
    }
    customSettings_[static_cast<size_t>(i)] = value;
    if (i < static_cast<int>(QualityDescs.size()))
        engine::PlayerPreferences::SetFloat(QualityDescs[static_cast<size_t>(i)], value);
    if (save) (void)engine::PlayerPreferences::Save();  // a failed commit is reported by the store
}

// An unknown setting also gives 0, the same as a setting that is switched off.
float CustomQualityManager::GetSettingFloat(CustomQualitySetting setting) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetSettingFloat");
    const int i = Index(setting);
    if (i < 0 || i >= kSettingCount) {
        engine::Debug::LogError("CustomQualityManager: no setting " + std::to_string(i));
        return 0;
    }
    return customSettings_[static_cast<size_t>(i)];
}

// The saturating conversion keeps an oversized stored float within the int range, where a plain
// cast would be undefined.
int CustomQualityManager::GetSettingQuality(CustomQualitySetting setting) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetSettingQuality");
    return runtime::MathUtils::SaturatingToInt32(GetSettingFloat(setting));
}

// An override of -1 means none. Any other value is returned as it is, without a range check.
int CustomQualityManager::GameQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GameQuality");
    return overrideQuality_ != -1 ? overrideQuality_ : DefaultQuality();
}

// An override replaces this level along with the game, shadow and render quality: with 2 set, all
// four return 2 whatever is stored.
int CustomQualityManager::RenderScale() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::RenderScale");
    return overrideQuality_ != -1 ? overrideQuality_
                                  : GetSettingQuality(S::CustomQuality_RenderScale);
}

int CustomQualityManager::ShadowQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::ShadowQuality");
    return overrideQuality_ != -1 ? overrideQuality_
                                  : GetSettingQuality(S::CustomQuality_ShadowQuality);
}

int CustomQualityManager::RenderQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::RenderQuality");
    return overrideQuality_ != -1 ? overrideQuality_
                                  : GetSettingQuality(S::CustomQuality_RenderQuality);
}

// Also marks the settings as custom, since they no longer follow a single level. The level is
// stored unchecked; Row limits it when a table is read.
void CustomQualityManager::SetShadowQuality(int level) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetShadowQuality");
    SetSettingValue(S::CustomQuality_ShadowQuality, static_cast<float>(level), true);
    SetCustomQuality(true);
}

void CustomQualityManager::SetRenderQuality(int level) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetRenderQuality");
    SetSettingValue(S::CustomQuality_RenderQuality, static_cast<float>(level), true);
    SetCustomQuality(true);
}

void CustomQualityManager::SetGameQuality(int g) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetGameQuality");
    // Larger numbers come from SetCurQuality for presets that have no level of their own, so they
    // are ignored without a log, unlike negative ones.
    if (g > 2) return;
    if (g < 0) {
        engine::Debug::LogError("CustomQualityManager: game quality " + std::to_string(g) +
                                " is not a level");
        return;
    }
#ifndef NDEBUG
    // Logged before the writes below, while GameQuality() can still show the old level.
    engine::Debug::LogWarning("GameQuality " + std::to_string(GameQuality()) + "->" +
                              std::to_string(g));
    engine::Debug::LogWarning("GPU : " + engine::DeviceInfo::graphicsDeviceName());
#endif
    const auto level = static_cast<size_t>(g);
    // This and the writes that follow pass false, so none of them commits; SetCustomQuality at the
    // end does it once for all.
    SetSettingValue(S::CustomQuality_GameQuality, static_cast<float>(g), false);
    SetSettingValue(S::CustomQuality_AntiAliasting, DefaultAntiAliastingValues[level], false);
    SetSettingValue(S::CustomQuality_HDR, DefaultHdrValues[level], false);
    SetSettingValue(S::CustomQuality_TextureHighQuality, DefaultTextureQualityValues[level], false);
    SetSettingValue(S::CustomQuality_Bloom, DefaultBloomValues[level], false);
    SetSettingValue(S::CustomQuality_SSAO, DefaultSSAOValues[level], false);
    SetSettingValue(S::CustomQuality_DOF, DefaultDOFValues[level], false);
    SetSettingValue(S::CustomQuality_MotionBlur, DefaultMotionBlurValues[level], false);
    SetSettingValue(S::CustomQuality_VolumeLight, DefaultVolumeLightValues[level], false);
    SetSettingValue(S::CustomQuality_ModelHighQuality, DefaultModelHighQualityValues[level], false);
    SetSettingValue(S::CustomQuality_RenderScale, DefaultRenderScaleValues[level], false);
    SetSettingValue(S::CustomQuality_ShadowQuality, static_cast<float>(g), false);
    SetSettingValue(S::CustomQuality_RenderQuality, static_cast<float>(g), false);
    SetSettingValue(S::CustomQuality_SCREEN_MODE, DefaultHDScreens[level], false);
    // Clears the custom mark, as the settings now match one level, and its save commits the whole
    // batch. Moved further up, it would leave the later writes uncommitted.
    SetCustomQuality(false);
    // Callbacks come after all the writes, so they read the new settings. Their number comes from
    // the current preset's length and not from the level: with a 10-entry preset current, a direct
    // call with level 1 runs up to 10 slots.
    if (!setQualityWithoutChange_) {
        const auto* current = Preset(static_cast<int>(configQuality_));
        RunAspectCallbacks(current ? current->size() : 0);
    }
}

// Commits even if the flag is unchanged, which SetGameQuality relies on.
void CustomQualityManager::SetCustomQuality(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetCustomQuality");
    SetSettingValue(S::CustomQuality_Custom, on ? 1.0f : 0.0f, true);
}

// Stores 60 or 30 and does not set the custom mark.
void CustomQualityManager::SetFPS_60(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetFPS_60");
    SetSettingValue(S::CustomQuality_TargetFPS, on ? 60.0f : 30.0f, true);
}

// The stored number is cast without a check, so it may match no named mode; GetScreenBase treats
// everything except ScreenMode_Common as HD.
EScreenMode CustomQualityManager::ScreenMode() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::ScreenMode");
    return static_cast<EScreenMode>(GetSettingQuality(S::CustomQuality_SCREEN_MODE));
}

void CustomQualityManager::SetScreenMode(EScreenMode mode) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetScreenMode");
    SetSettingValue(S::CustomQuality_SCREEN_MODE, static_cast<float>(mode), true);
}

std::pair<int, int> CustomQualityManager::GetScreenBase() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::GetScreenBase");
    return ScreenMode() == EScreenMode::ScreenMode_Common ? ScreenMode_Common : ScreenMode_HD;
}

// The value is written before the custom mark, and each of the two writes commits by itself.
void CustomQualityManager::SetFlag(CustomQualitySetting setting, bool on, bool marksCustom) {
    SetSettingValue(setting, on ? 1.0f : 0.0f, true);
    if (marksCustom) SetCustomQuality(true);
}

namespace {
// Reading of a feature: with an override, the level's default; else the stored setting.
bool Feature(S setting, const Levels& defaults, const char* table) {
    const int forced = CustomQualityManager::OverrideQuality();
    // The tables hold 0 or 1, and the small threshold tells them apart without comparing floats
    // for equality. For SSAO, with 0, 0 and 1, override 1 gives false and override 2 gives true.
    if (forced != -1) return Row(defaults, forced, table) > 0.01f;
    return CustomQualityManager::GetSettingBool(setting);
}
}  // namespace

// While an override is set, this and the other feature readers ignore what their setters stored;
// the stored choice shows again once the override is -1.
bool CustomQualityManager::TextureHighQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::TextureHighQuality");
    return Feature(S::CustomQuality_TextureHighQuality, DefaultTextureQualityValues,
                   "DefaultTextureQualityValues");
}
// Passes false, so the custom mark is left as it was; anti-aliasing and HDR do the same, while the
// other feature setters set it.
void CustomQualityManager::SetTextureHighQuality(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetTextureHighQuality");
    SetFlag(S::CustomQuality_TextureHighQuality, on, false);
}
// False under every override, since the table is 0 at each level.
bool CustomQualityManager::AntiAliasting() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::AntiAliasting");
    return Feature(S::CustomQuality_AntiAliasting, DefaultAntiAliastingValues,
                   "DefaultAntiAliastingValues");
}
void CustomQualityManager::SetAntiAliasting(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetAntiAliasting");
    SetFlag(S::CustomQuality_AntiAliasting, on, false);
}
// Under an override, off at level 0 and on at 1 and 2.
bool CustomQualityManager::ModelHighQuality() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::ModelHighQuality");
    return Feature(S::CustomQuality_ModelHighQuality, DefaultModelHighQualityValues,
                   "DefaultModelHighQualityValues");
}
void CustomQualityManager::SetModelHighQuality(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetModelHighQuality");
    SetFlag(S::CustomQuality_ModelHighQuality, on, true);
}
bool CustomQualityManager::MotionBlur() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::MotionBlur");
    return Feature(S::CustomQuality_MotionBlur, DefaultMotionBlurValues, "DefaultMotionBlurValues");
}
void CustomQualityManager::SetMotionBlur(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetMotionBlur");
    SetFlag(S::CustomQuality_MotionBlur, on, true);
}
bool CustomQualityManager::SSAO() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SSAO");
    return Feature(S::CustomQuality_SSAO, DefaultSSAOValues, "DefaultSSAOValues");
}
void CustomQualityManager::SetSSAO(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetSSAO");
    SetFlag(S::CustomQuality_SSAO, on, true);
}
bool CustomQualityManager::DOF() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::DOF");
    return Feature(S::CustomQuality_DOF, DefaultDOFValues, "DefaultDOFValues");
}
void CustomQualityManager::SetDOF(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetDOF");
    SetFlag(S::CustomQuality_DOF, on, true);
}
void CustomQualityManager::SetHDR(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetHDR");
    SetFlag(S::CustomQuality_HDR, on, false);
}
void CustomQualityManager::SetVolumeLight(bool on) {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::SetVolumeLight");
    SetFlag(S::CustomQuality_VolumeLight, on, true);
}

// --- what the render pipeline reads -----------------------------------------------------------

int CustomQualityManager::depthBufferBit() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::depthBufferBit");
    return Row(DepthBufferBit, RenderQuality(), "DepthBufferBit");
}
// Gives 0.8, 0.9 or 1.0 for levels 0 to 2; a stored level of 5 is logged and reads 1.0.
float CustomQualityManager::lodBias() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::lodBias");
    return Row(LodBiasValues, RenderQuality(), "LodBiasValues");
}
bool CustomQualityManager::enableDithering() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableDithering");
    return Row(DiteringValue, RenderQuality(), "DiteringValue");
}
// Off only in row 0, which negative levels read as well.
bool CustomQualityManager::enableLightFlare() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableLightFlare");
    return Row(LightFlareValues, RenderQuality(), "LightFlareValues");
}
bool CustomQualityManager::enableGGXHlghlight() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableGGXHlghlight");
    return Row(GGXHlghlightValues, RenderQuality(), "GGXHlghlightValues");
}
bool CustomQualityManager::enableNormalmap() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableNormalmap");
    return Row(NormalmapValues, RenderQuality(), "NormalmapValues");
}
bool CustomQualityManager::enableSoftParticle() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableSoftParticle");
    return Row(SoftParticleValues, RenderQuality(), "SoftParticleValues");
}
bool CustomQualityManager::enableWetness() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::enableWetness");
    return Row(WetnessValues, RenderQuality(), "WetnessValues");
}
// Follows the shadow level, not the render level, so SetShadowQuality can move this row while the
// switches above stay put.
LightRenderingMode CustomQualityManager::mainLightRenderingMode() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::mainLightRenderingMode");
    return Row(lightModeValues, ShadowQuality(), "lightModeValues");
}
LightRenderingMode CustomQualityManager::additionalLightsRenderingMode() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::additionalLightsRenderingMode");
    return Row(addtionlightModeValues, ShadowQuality(), "addtionlightModeValues");
}

// Clears memory only. The preferences stay, so the next LoadQualityManager picks up the stored
// values again. nextCallbackId_ is not set back, so an id from before cannot remove a callback
// added later.
void CustomQualityManager::Reset() {
    VORN_MAIN_THREAD_ONLY("CustomQualityManager::Reset");
    lowQuality_.clear();
    MidQuality_.clear();
    HigQuality_.clear();
    RecQuality_.clear();
    CusQuality_.clear();
    QualityMax_.clear();
    configQuality_ = ConfigQuality::Recommend;
    // Removes the slots along with the callbacks, so registration fails until the next load.
    qualityChange_.clear();
    setQualityWithoutChange_ = false;
    customSettings_.fill(0);
    qualityManagerInited_ = false;
    overrideQuality_ = -1;
    curBollmSkipIterationsValue_ = 5;
    curBollmHighQuality_ = true;
    curRenderScaleValue_ = 1.0f;
    curShadowmapResolutionValue_ = 512;
    enableShadows_ = true;
    curSoftShadowValue_ = true;
    enableDynamicScale_ = true;
    LoggedBadLevels().clear();
}

}  // namespace vorn::launcher
