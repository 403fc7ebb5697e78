#pragma once

#include <string>

#include "launcher/ship/LaunchShipData.h"

namespace vorn::launcher {

// The launcher's ship table, loaded once at start from the launcher package. Empty until
// then, and left empty (logged) when the file is missing or does not parse: every ship then
// takes the no-record path. Main thread only.
class ShipDataTable {
public:
    static constexpr const char* kPath = "Assets/Launcher/Configs/shipData.txt";

    static void InitShipData();
    // The record of a ship, or null.
    static const LaunchShipData* GetShipDataById(const std::string& id);
    static const LaunchShipData::Table& table() { return shipDataDic_; }
    // Empties the table (tests).
    static void Reset() { shipDataDic_.clear(); }

private:
    static inline LaunchShipData::Table shipDataDic_;
};

}  // namespace vorn::launcher
