/*
 * Turns a quality aspect into its Chinese display name by using the enum value as a table index,
 * bounds checked first.
 */
#include "launcher/quality/DeviceGpuInfoType.h"

namespace vorn::launcher {

std::string ToString(DeviceGpuInfoType type) {
    static const char* const names[] = {"阴影", "水面",   "环境", "模型",
                                        "特效", "分辨率", "帧率", "贴图"};
    const int i = static_cast<int>(type);
    return i >= 0 && i < static_cast<int>(DeviceGpuInfoType::Max) ? names[i] : "";
}

}  // namespace vorn::launcher
