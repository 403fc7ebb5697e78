/*
 * Loads the ship table from an asset package and answers lookups by ship id; InitShipData has to
 * succeed first, as an empty table gives null for every id.
 */
#include "launcher/ship/ShipDataTable.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "launcher/Define.h"

namespace vorn::launcher {

void ShipDataTable::InitShipData() {
    VORN_MAIN_THREAD_ONLY("ShipDataTable::InitShipData");
    // Cleared first, so a failed reload leaves no old records. This also invalidates pointers that
    // GetShipDataById returned earlier, so a caller that keeps a record must copy it.
    shipDataDic_.clear();
    auto package = engine::assets::AssetPackages::TryGetPackage(Define::PackageName);
    if (!package) {
        engine::Debug::LogError(std::string("shipData: no package ") + Define::PackageName);
        return;
    }
    auto handle = package->LoadAssetSync(kPath);
    if (!handle->IsValid()) {
        engine::Debug::LogError("shipData: " + handle->error());
        return;
    }
    // The text is held in a local string, so the handle can be released before parsing.
    const std::string text = handle->GetRawFileText();
    handle->Release();
    auto table = LaunchShipData::ParseTable(text);
    if (!table) {
        engine::Debug::LogError(table.message() + "; the ship table stays empty");
        return;
    }
    shipDataDic_ = std::move(*table);
}

const LaunchShipData* ShipDataTable::GetShipDataById(const std::string& id) {
    VORN_MAIN_THREAD_ONLY("ShipDataTable::GetShipDataById");
    auto it = shipDataDic_.find(id);
    return it == shipDataDic_.end() ? nullptr : &it->second;
}

}  // namespace vorn::launcher
