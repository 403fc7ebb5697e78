#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::launcher {

// Ship classes.
enum class GShipType : int {
    All = 0,
    ZhanLie = 11,   // battleship
    XunYang = 12,   // cruiser
    QuZhu = 13,     // destroyer
    QianTing = 14,  // submarine
    HangMu = 15,    // aircraft carrier
};

// One ship of the showcase: its texts and pictures on the ship list, and where the camera
// starts and may go.
struct LaunchShipData {
    std::string trueId;
    std::string nameKey;  // launch text key of its name
    int quality = 0;      // its picture is quality picture number quality - 1
    int country = 0;      // camp: 0, 11, 12, 13 or 14
    int type = 0;         // a GShipType
    float length = 0;     // the camera pivots lie half of it ahead of and behind the ship
    float distance = 0;   // initial camera distance
    float maxdistance = 0;
    float mindistance = 0;
    float height = 0;             // of the camera target
    float factor = 0;             // initial forward offset of the camera target
    std::vector<float> position;  // initial camera position x, y, z
    std::vector<float> euler;     // initial camera pitch and yaw in degrees

    using Table = std::map<std::string, LaunchShipData>;

    // The ship table "Assets/Launcher/Configs/shipData.txt": a JSON object of ship id ->
    // record. A text that is not such an object is an error; a record that is not an object,
    // has a member of another kind, fewer than 3 position or 2 angle values, or a smallest
    // distance above its largest, is left out (logged), so its ship takes the no-record path.
    static Result<Table> ParseTable(const std::string& text);
};

}  // namespace vorn::launcher
