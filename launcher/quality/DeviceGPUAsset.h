#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::launcher {

// One row of the device table: a value list per preset, one level per quality aspect.
struct DeviceGpuInfo {
    std::vector<int> LowValues;
    std::vector<int> MiddleValues;
    std::vector<int> HighValues;
    std::vector<int> RecValues;
    std::vector<int> MaxValues;

    void Clear() {
        LowValues.clear();
        MiddleValues.clear();
        HighValues.clear();
        RecValues.clear();
        MaxValues.clear();
    }
};

// The device table ("Assets/Launcher/Configs/DeviceGPUAsset.data" in the launcher package).
// Its stored form is a JSON object whose keys are the member names below; a row is an object
// with the five lists; a default row set is a list of three lists of eight numbers. A member
// missing from the text keeps its default.
struct DeviceGPUAsset {
    using Row = std::array<int, 8>;
    static constexpr std::array<Row, 3> kDefaultRows = {{
        {0, 0, 0, 0, 0, 0, 0, 0},
        {2, 1, 1, 1, 1, 1, 1, 1},
        {3, 3, 2, 2, 2, 2, 3, 2},
    }};

    std::vector<std::string> AdrnoModelNames, TegraModelNames, PowerVRModelNames,
        PowerVR_SGXModelNames, MaliModelNames, SamsungXclipseModelNames, MaleoonModelNames,
        IOSModelNames;
    std::vector<DeviceGpuInfo> AdrnoQuality, TegraQuality, PowerVRQuality, PowerVR_SGXQuality,
        MaliQuality, SamsungXclipseQuality, MaleoonQuality, IOSQuality;
    DeviceGpuInfo PCCommonQuality, AndroidCommonQuality, IosCommonQuality;
    std::array<Row, 3> AndroidDefaultQualitys = kDefaultRows;
    std::array<Row, 3> IOSDefaultQualitys = kDefaultRows;
    std::array<Row, 3> PCDefaultQualitys = kDefaultRows;

    // Authoring helpers (what a table is started from before its values are edited).
    // Empty every model list, every quality list and the three common rows.
    void Init() { ClearAll(); }
    void ClearAll();
    static void Clear(std::vector<DeviceGpuInfo>& qualities) { qualities.clear(); }
    static void Clear(DeviceGpuInfo& row) { row.Clear(); }
    // Appends a model row whose recommended levels copy default row 1 (Android) or 2 (iOS) and
    // whose maximum copies row 2; answers it.
    DeviceGpuInfo& InitAndroidData(std::vector<DeviceGpuInfo>& qualities) const;
    DeviceGpuInfo& InitIosData(std::vector<DeviceGpuInfo>& qualities) const;
    // Fills a common row: Low from default row 0, Middle from row 1, High and Max from row 2
    // (a new row when none is given); answers it.
    DeviceGpuInfo InitAndroidCommonDatas(DeviceGpuInfo row = {}) const;
    DeviceGpuInfo InitIosCommonDatas(DeviceGpuInfo row = {}) const;
    DeviceGpuInfo InitPcCommonDatas(DeviceGpuInfo row = {}) const;

    static Result<DeviceGPUAsset> FromJson(const std::string& text);
    std::string ToJson() const;
};

}  // namespace vorn::launcher
