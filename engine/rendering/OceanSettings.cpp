#include "engine/rendering/OceanSettings.h"

namespace vorn::engine {

OceanSettings& OceanSettings::Global() {
    static OceanSettings settings;  // main thread only
    return settings;
}

}  // namespace vorn::engine
