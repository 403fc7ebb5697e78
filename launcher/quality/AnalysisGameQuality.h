#pragma once

#include <memory>
#include <string>
#include <vector>

#include "launcher/quality/DeviceGPUAsset.h"

namespace vorn::launcher {

// Classifies the device's GPU and fills the quality presets from the device table: Low,
// Middle and High from the platform's common row, Recommend and Max from the row of the
// matching GPU family and model (the common Middle and maximum rows when nothing matches).
// A matched row that lacks a list (or whose list is shorter than the aspects) falls back to
// the common rows, logged. Main thread only.
class AnalysisGameQuality {
public:
    // Keeps the table and runs the Android classification (nothing for a null table, logged).
    static void Process(std::shared_ptr<const DeviceGPUAsset> asset);
    // The Android classification again with the kept table; before Process, a logged no-op.
    static void UpdateQuality();
    static bool IsNeedLoad() { return true; }

    static void AnalysisAndroidDevice();
    // For an iOS build; nothing on Android calls it.
    static void AnalysisIOSGpuDevice();

    static void InitAndroidRec(const std::vector<int>& values);
    static void InitIosRec(const std::vector<int>& values);
    static void InitAndroidMax(const std::vector<int>& values);
    static void InitIosMax(const std::vector<int>& values);

    static const std::shared_ptr<const DeviceGPUAsset>& asset() { return asset_; }
    // Forgets the table (tests).
    static void Reset() { asset_.reset(); }

private:
    static inline std::shared_ptr<const DeviceGPUAsset> asset_;
};

}  // namespace vorn::launcher
