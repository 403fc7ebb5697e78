#include "launcher/quality/DeviceGPUAsset.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace vorn::launcher {

using Json = nlohmann::ordered_json;

namespace {
template <class T>
void Read(const Json& j, const char* key, T& member) {
    if (auto it = j.find(key); it != j.end()) it->get_to(member);
}
}  // namespace

void to_json(Json& j, const DeviceGpuInfo& r) {
    j = Json{{"LowValues", r.LowValues},
             {"MiddleValues", r.MiddleValues},
             {"HighValues", r.HighValues},
             {"RecValues", r.RecValues},
             {"MaxValues", r.MaxValues}};
}
void from_json(const Json& j, DeviceGpuInfo& r) {
    Read(j, "LowValues", r.LowValues);
    Read(j, "MiddleValues", r.MiddleValues);
    Read(j, "HighValues", r.HighValues);
    Read(j, "RecValues", r.RecValues);
    Read(j, "MaxValues", r.MaxValues);
}

namespace {
// Member name and member, in the stored order.
template <class Asset, class Visit>
void Members(Asset& a, Visit&& visit) {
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
}  // namespace

namespace {
std::vector<int> Values(const DeviceGPUAsset::Row& row) {
    return {row.begin(), row.end()};
}
DeviceGpuInfo& AppendModelRow(std::vector<DeviceGpuInfo>& qualities, const DeviceGPUAsset::Row& rec,
                              const DeviceGPUAsset::Row& max) {
    DeviceGpuInfo& row = qualities.emplace_back();
    row.RecValues = Values(rec);
    row.MaxValues = Values(max);
    return row;
}
DeviceGpuInfo FillCommonRow(DeviceGpuInfo row, const std::array<DeviceGPUAsset::Row, 3>& rows) {
    row.LowValues = Values(rows[0]);
    row.MiddleValues = Values(rows[1]);
    row.HighValues = Values(rows[2]);
    row.MaxValues = Values(rows[2]);
    return row;
}
}  // namespace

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

DeviceGpuInfo& DeviceGPUAsset::InitAndroidData(std::vector<DeviceGpuInfo>& qualities) const {
    return AppendModelRow(qualities, AndroidDefaultQualitys[1], AndroidDefaultQualitys[2]);
}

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
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Error{-1, "device table: the text is not a JSON object"};
    DeviceGPUAsset a;
    try {
        Members(a, [&](const char* key, auto& member) { Read(j, key, member); });
    } catch (const nlohmann::json::exception& e) {
        return Error{-1, std::string("device table: ") + e.what()};
    }
    return a;
}

std::string DeviceGPUAsset::ToJson() const {
    Json j = Json::object();
    Members(*this, [&](const char* key, const auto& member) { j[key] = member; });
    return j.dump(2);
}

}  // namespace vorn::launcher
