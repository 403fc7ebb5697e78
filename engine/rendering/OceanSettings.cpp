/*
 * Keeps one shared OceanSettings, built on first use, which callers change through the returned
 * reference.
 */
#include "engine/rendering/OceanSettings.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {

OceanSettings& OceanSettings::Global() {
    VORN_MAIN_THREAD_ONLY("OceanSettings::Global");
    static OceanSettings settings;  // main thread only
    return settings;
}

}  // namespace vorn::engine
