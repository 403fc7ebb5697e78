/*
 * Converts the device table to and from JSON and builds its quality rows from the default rows of
 * each platform. A Fields function per record pairs every stored key with its member, so reading
 * and writing share one list. The Init functions copy from the default arrays as they stand at the
 * call, so those must be filled first.
 */
#include "launcher/quality/DeviceGPUAsset.h"

#include <utility>

#include "launcher/quality/StoredFields.h"

namespace vorn::launcher {

// Record is deduced as const when to_json passes its record and as mutable from from_json, so one
// list serves both directions. The strings are the stored keys; changing one breaks the match with
// tables already written.
template <StoredRecordOf<DeviceGpuInfo> Record, class Visit>
void Fields(Record& r, Visit&& visit) {
    visit("LowValues", r.LowValues);
    visit("MiddleValues", r.MiddleValues);
    visit("HighValues", r.HighValues);
    visit("RecValues", r.RecValues);
    visit("MaxValues", r.MaxValues);
}

void to_json(StoredJson& j, const DeviceGpuInfo& r) {
    WriteFields(j, r);
}
void from_json(const StoredJson& j, DeviceGpuInfo& r) {
    ReadFields(j, r);
}

// The quality members hold DeviceGpuInfo records, which convert through the to_json and from_json
// above.
template <StoredRecordOf<DeviceGPUAsset> Record, class Visit>
void Fields(Record& a, Visit&& visit) {
    visit("AdrnoModelNames", a.AdrnoModelNames);
    visit("TegraModelNames", a.TegraModelNames);
    visit("PowerVRModelNames", a.PowerVRModelNames);
    visit("PowerVR_SGXModelNames", a.PowerVR_SGXModelNames);
    visit("MaliModelNames", a.MaliModelNames);
    visit("SamsungXclipseModelNames", a.SamsungXclipseModelNames);
    visit("MaleoonModelNames", a.MaleoonModelNames);
    visit("IOSModelNames", a.IOSModelNames);
    visit("AdrnoQuality", a.AdrnoQuality);
    visit("TegraQuality", a.TegraQuality);
    visit("PowerVRQuality", a.PowerVRQuality);
    visit("PowerVR_SGXQuality", a.PowerVR_SGXQuality);
    visit("MaliQuality", a.MaliQuality);
    visit("SamsungXclipseQuality", a.SamsungXclipseQuality);
    visit("MaleoonQuality", a.MaleoonQuality);
    visit("IOSQuality", a.IOSQuality);
    visit("PCCommonQuality", a.PCCommonQuality);
    visit("AndroidCommonQuality", a.AndroidCommonQuality);
    visit("IosCommonQuality", a.IosCommonQuality);
    visit("AndroidDefaultQualitys", a.AndroidDefaultQualitys);
    visit("IOSDefaultQualitys", a.IOSDefaultQualitys);
    visit("PCDefaultQualitys", a.PCDefaultQualitys);
}

namespace {
std::vector<int> Values(const DeviceGPUAsset::Row& row) {
    return {row.begin(), row.end()};
}
// Fills only the recommended and maximum lists. The returned reference points into the vector, so
// a later append may leave it dangling.
DeviceGpuInfo& AppendModelRow(std::vector<DeviceGpuInfo>& qualities, const DeviceGPUAsset::Row& rec,
                              const DeviceGPUAsset::Row& max) {
    DeviceGpuInfo& row = qualities.emplace_back();
    row.RecValues = Values(rec);
    row.MaxValues = Values(max);
    return row;
}
// RecValues passes through as the caller gave it.
DeviceGpuInfo FillCommonRow(DeviceGpuInfo row, const std::array<DeviceGPUAsset::Row, 3>& rows) {
    row.LowValues = Values(rows[0]);
    row.MiddleValues = Values(rows[1]);
    row.HighValues = Values(rows[2]);
    // The top row serves twice: the maximum equals the high preset.
    row.MaxValues = Values(rows[2]);
    return row;
}
}  // namespace

// The three default arrays are kept, so rows can be rebuilt from them afterwards.
void DeviceGPUAsset::ClearAll() {
    for (auto* names :
         {&AdrnoModelNames, &TegraModelNames, &PowerVRModelNames, &PowerVR_SGXModelNames,
          &MaliModelNames, &SamsungXclipseModelNames, &MaleoonModelNames, &IOSModelNames})
        names->clear();
    for (auto* qualities : {&AdrnoQuality, &TegraQuality, &PowerVRQuality, &PowerVR_SGXQuality,
                            &MaliQuality, &SamsungXclipseQuality, &MaleoonQuality, &IOSQuality})
        qualities->clear();
    for (auto* row : {&PCCommonQuality, &AndroidCommonQuality, &IosCommonQuality}) row->Clear();
}

// Recommends row 1, the middle level, and allows up to row 2, the high one.
DeviceGpuInfo& DeviceGPUAsset::InitAndroidData(std::vector<DeviceGpuInfo>& qualities) const {
    return AppendModelRow(qualities, AndroidDefaultQualitys[1], AndroidDefaultQualitys[2]);
}

// Unlike Android, row 2 is both recommended and maximum.
DeviceGpuInfo& DeviceGPUAsset::InitIosData(std::vector<DeviceGpuInfo>& qualities) const {
    return AppendModelRow(qualities, IOSDefaultQualitys[2], IOSDefaultQualitys[2]);
}

DeviceGpuInfo DeviceGPUAsset::InitAndroidCommonDatas(DeviceGpuInfo row) const {
    return FillCommonRow(std::move(row), AndroidDefaultQualitys);
}

DeviceGpuInfo DeviceGPUAsset::InitIosCommonDatas(DeviceGpuInfo row) const {
    return FillCommonRow(std::move(row), IOSDefaultQualitys);
}

DeviceGpuInfo DeviceGPUAsset::InitPcCommonDatas(DeviceGpuInfo row) const {
    return FillCommonRow(std::move(row), PCDefaultQualitys);
}

Result<DeviceGPUAsset> DeviceGPUAsset::FromJson(const std::string& text) {
    return ParseStoredTable<DeviceGPUAsset>(text, "device table");
}

// The default rows are written along with the lists, so a table read back can still build new
// rows.
std::string DeviceGPUAsset::ToJson() const {
    return DumpStoredTable(*this);
}

}  // namespace vorn::launcher
