#pragma once

#include <string>

namespace vorn::launcher {

// The quality aspects; the index into every preset value list.
enum class DeviceGpuInfoType : int {
    Shadow = 0,
    Water = 1,
    Environment = 2,
    Model = 3,
    Particle = 4,
    RenderScale = 5,
    Frame = 6,
    Texture = 7,
    Max = 8,  // the count
};

// The aspect's display name ("阴影", "水面", ...); "" for Max and anything outside the list.
std::string ToString(DeviceGpuInfoType type);

}  // namespace vorn::launcher
