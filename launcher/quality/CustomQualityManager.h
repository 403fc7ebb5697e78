#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::launcher {

// Indexes of the render-setting store.
enum class CustomQualitySetting : int {
    CustomQuality_GameQuality = 0,
    CustomQuality_TargetFPS = 1,
    CustomQuality_AutoScale = 2,
    CustomQuality_HDR = 3,
    CustomQuality_TextureHighQuality = 4,
    CustomQuality_RenderScale = 5,
    CustomQuality_Bloom = 6,
    CustomQuality_SSAO = 7,
    CustomQuality_MotionBlur = 8,
    CustomQuality_VolumeLight = 9,
    CustomQuality_AntiAliasting = 10,
    CustomQuality_ModelHighQuality = 11,
    CustomQuality_VegetationHighQuality = 12,
    CustomQuality_ShadowQuality = 13,
    CustomQuality_RenderQuality = 14,
    CustomQuality_Custom = 15,
    CustomQuality_VegetationWaving = 16,
    CustomQuality_GPUTerrain = 17,
    CustomQuality_DOF = 18,
    CustomQuality_SCREEN_MODE = 19,
    CustomQuality_Max = 102,
};

enum class GameQuality : int { Quality_Level_0 = 0, Quality_Level_1 = 1, Quality_Level_2 = 2 };
enum class EScreenMode : int { ScreenMode_Common = 0, ScreenMode_HD = 1 };
enum class LightRenderingMode : int { Disabled = 0, PerVertex = 2, PerPixel = 1 };

// The player's graphics quality, process-wide:
// - presets: five value lists (Low, Middle, High, Recommend, Custom) and the device maximum,
//   one level per quality aspect (DeviceGpuInfoType); the current preset; per aspect a list of
//   change callbacks that the effect code registers and that changing the preset runs;
// - settings: numbered float settings kept in player preferences (game quality level, target
//   frame rate, HDR, bloom...) with default tables per game-quality level, and the switches
//   and current values the render pipeline reads each frame.
// Levels and indexes from outside (stored preferences, the game, the presets) are checked:
// one outside its table is logged and leaves the value as it was (a table read answers its
// nearest row). Main thread only; the change callbacks run inside the preset setter.
class CustomQualityManager {
public:
    enum class ConfigQuality : int {
        Low = 0,
        Middle = 1,
        High = 2,
        Recommend = 3,
        Custom = 4,
        Max = 5
    };

    static constexpr int kAspectCount = 8;
    static constexpr int kSettingCount = static_cast<int>(CustomQualitySetting::CustomQuality_Max);
    static constexpr int DefaultGameQuality = 2;
    static constexpr float DefaultFPS = 30;
    static constexpr std::pair<int, int> ScreenMode_HD{2400, 1080};
    static constexpr std::pair<int, int> ScreenMode_Common{1920, 1080};
    // The preference keys of settings 0 to 20.
    static const std::array<const char*, 21> QualityDescs;
    static constexpr const char* kCurQualityKey = "CurQuality";
    static constexpr const char* kCustomQualityValueListKey = "CustomQualityValueList";

    // --- presets ------------------------------------------------------------------------------
    // Replaces preset `type` (0 to 5) with a copy of values; another type is logged.
    static void InitQuality(const std::vector<int>& values, int type);
    // Preset 0 to 4; nothing for another index.
    static std::optional<std::vector<int>> GetQualityValueListByQuality(int index);
    // The level of an aspect in the current preset; 0 when the preset is above 4 or the
    // aspect is outside its list (logged).
    static int GetQualityByType(int index);
    // The level of an aspect in the device-maximum list; nothing when the aspect is outside it
    // (logged), so callers keep their value rather than cap it to a made-up maximum.
    static std::optional<int> GetMaxQuality(int index);
    static ConfigQuality CurQuality() { return configQuality_; }
    // See the setter rules in the .cpp; a value outside 0 to 5 is logged and changes nothing.
    static void SetCurQuality(ConfigQuality quality);
    static void SetCurQuality(int quality) { SetCurQuality(static_cast<ConfigQuality>(quality)); }
    // Runs the change callbacks of an aspect; nothing outside the aspect slots.
    static void HandleQualityChangeByType(int index);
    // "CustomQualityValueList" = the Custom list as decimal integers joined by ","; nothing
    // for an empty list.
    static void SaveCustomQualityValueList();
    // "CurQuality" = the current preset.
    static void SaveCurQuality();
    static bool SetQualityWithoutChange() { return setQualityWithoutChange_; }
    static void SetSetQualityWithoutChange(bool on) { setQualityWithoutChange_ = on; }

    // Change callbacks of an aspect; AddQualityChange answers an id for removal, 0 when the
    // aspect has no slot (logged). The slots exist once LoadQualityManager has run.
    static int AddQualityChange(int aspect, std::function<void()> callback);
    static void RemoveQualityChange(int aspect, int id);
    // The number of aspect slots (8 after LoadQualityManager, 0 before).
    static int QualityChangeCount() { return static_cast<int>(qualityChange_.size()); }

    // --- settings -----------------------------------------------------------------------------
    // Once per process: the settings from the preferences with their defaults, then the
    // aspect slots.
    static void LoadQualityManager();
    static bool QualityManagerInited() { return qualityManagerInited_; }
    // The stored value of a setting, or the default when none is stored, becomes current.
    static void InitSettingValue(CustomQualitySetting setting, float defaultValue);
    // Sets, stores (settings with a key) and, when save is set, commits the preferences.
    static void SetSettingValue(CustomQualitySetting setting, float value, bool save);
    static float GetSettingFloat(CustomQualitySetting setting);
    static bool GetSettingBool(CustomQualitySetting setting) {
        return GetSettingFloat(setting) > 0.01f;
    }
    // The value cut to an integer (saturating).
    static int GetSettingQuality(CustomQualitySetting setting);

    static int OverrideQuality() { return overrideQuality_; }
    static void SetOverrideQuality(int level) { overrideQuality_ = level; }
    // OverrideQuality when set, else the stored level.
    static int GameQuality();
    static int RenderScale();
    static int ShadowQuality();
    static int RenderQuality();
    static void SetShadowQuality(int level);
    static void SetRenderQuality(int level);
    // The stored game-quality level, whatever the override.
    static int DefaultQuality() {
        return GetSettingQuality(CustomQualitySetting::CustomQuality_GameQuality);
    }
    static int GameQualityReal() { return DefaultQuality(); }
    // Sets the game-quality level g: the render settings from the level-g defaults (without a
    // commit), CustomQuality off (with one), then the aspect callbacks unless
    // SetQualityWithoutChange. Nothing above 2; a level below 0 is logged and changes nothing.
    static void SetGameQuality(int g);

    static bool CustomQuality() {
        return GetSettingBool(CustomQualitySetting::CustomQuality_Custom);
    }
    static void SetCustomQuality(bool on);
    static bool FPS_60() {
        return GetSettingFloat(CustomQualitySetting::CustomQuality_TargetFPS) > 30;
    }
    static void SetFPS_60(bool on);
    static EScreenMode ScreenMode();
    static void SetScreenMode(EScreenMode mode);
    static std::pair<int, int> GetScreenBase();

    static bool TextureHighQuality();
    static void SetTextureHighQuality(bool on);
    static bool AntiAliasting();
    static void SetAntiAliasting(bool on);
    static bool ModelHighQuality();
    static void SetModelHighQuality(bool on);
    static bool MotionBlur();
    static void SetMotionBlur(bool on);
    static bool SSAO();
    static void SetSSAO(bool on);
    static bool DOF();
    static void SetDOF(bool on);
    static bool HDR() { return GetSettingBool(CustomQualitySetting::CustomQuality_HDR); }
    static void SetHDR(bool on);
    static bool VolumeLight() {
        return GetSettingBool(CustomQualitySetting::CustomQuality_VolumeLight);
    }
    static void SetVolumeLight(bool on);
    static bool Bloom() { return true; }

    // --- what the render pipeline reads -------------------------------------------------------
    static int depthBufferBit();
    static float lodBias();
    static bool enableDithering();
    static bool enableLightFlare();
    static bool enableGGXHlghlight();
    static bool enableNormalmap();
    static bool enableSoftParticle();
    static bool enableWetness();
    static LightRenderingMode mainLightRenderingMode();
    static LightRenderingMode additionalLightsRenderingMode();
    static bool enableRainripple() { return false; }
    static bool enableModelLODSimple() { return !ModelHighQuality(); }

    static int bloomSkipIteraions() { return curBollmSkipIterationsValue_; }
    static bool bloomHighQuality() { return curBollmHighQuality_; }
    static float renderScale() { return curRenderScaleValue_; }
    static float GetRenderScale() { return curRenderScaleValue_; }
    static int mainLightShadowmapResolution() { return curShadowmapResolutionValue_; }
    static bool supportsMainLightShadows() { return enableShadows_; }
    static bool supportsSoftShadows() { return curSoftShadowValue_; }
    static bool EnableDynamicScale() { return enableDynamicScale_; }

    static void SetRenderScale(float value) { curRenderScaleValue_ = value; }
    static void SetShadowResolution(int value) { curShadowmapResolutionValue_ = value; }
    static void SetShadowEnable(bool value) { enableShadows_ = value; }
    static void SetSoftShadowValue(bool value) { curSoftShadowValue_ = value; }
    static void SetEnableDynamicScale(bool enable) { enableDynamicScale_ = enable; }
    static void SetBloomSkipIteraions(int value, bool isHighQuality) {
        curBollmSkipIterationsValue_ = value;
        curBollmHighQuality_ = isHighQuality;
    }

    // Back to the state of a fresh process (tests).
    static void Reset();

private:
    static std::vector<int>* Preset(int index);
    static void SetFlag(CustomQualitySetting setting, bool on, bool marksCustom);
    static void RunAspectCallbacks(size_t listLength);

    struct Callback {
        int id;
        std::function<void()> fn;
    };

    static inline std::vector<int> lowQuality_, MidQuality_, HigQuality_, RecQuality_, CusQuality_,
        QualityMax_;
    static inline ConfigQuality configQuality_ = ConfigQuality::Recommend;
    static inline std::vector<std::vector<Callback>> qualityChange_;
    static inline int nextCallbackId_ = 1;
    static inline bool setQualityWithoutChange_ = false;

    static inline std::array<float, kSettingCount> customSettings_{};
    static inline bool qualityManagerInited_ = false;
    static inline int overrideQuality_ = -1;

    static inline int curBollmSkipIterationsValue_ = 5;
    static inline bool curBollmHighQuality_ = true;
    static inline float curRenderScaleValue_ = 1.0f;
    static inline int curShadowmapResolutionValue_ = 512;
    static inline bool enableShadows_ = true;
    static inline bool curSoftShadowValue_ = true;
    static inline bool enableDynamicScale_ = true;
};

}  // namespace vorn::launcher
