#pragma once

namespace vorn::launcher {

// The graphics-quality steps of the launcher's start-up, on the main thread.
class QualityStartup {
public:
    static constexpr const char* kQualityConfigAssetPath =
        "Assets/Launcher/Configs/QualityConfigAsset.data";
    static constexpr const char* kDeviceGpuAssetPath =
        "Assets/Launcher/Configs/DeviceGPUAsset.data";

    // The settings from the preferences, the two quality tables from the launcher package,
    // the GPU classification, the effects hung on the presets, then InitCurQuality.
    static void InitQualityConfig();
    // Restores the player's preset from "CurQuality" (default Recommend) and, for the custom
    // preset, "CustomQualityValueList": a stored list with one integer per aspect becomes the
    // Custom list, each value capped at the device maximum of its aspect. A list of another
    // length, or with an entry that is not an integer, is deleted (logged for the latter) and
    // a stored Custom choice reads as Recommend.
    static void InitCurQuality();
};

}  // namespace vorn::launcher
