/*
 * Keeps two process-wide values behind static getters and setters. They are not locked; each
 * method instead carries a main-thread check. Setters store what they are given, without a range
 * check.
 */
#include "engine/rendering/QualitySettings.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {
namespace {

// Main thread only.
int g_mipmapLimit = 0;
// Reset() repeats both starting values, so a changed default must be changed there too.
float g_reflectionIntensity = 1;

}  // namespace

int QualitySettings::globalTextureMipmapLimit() {
    VORN_MAIN_THREAD_ONLY("QualitySettings::globalTextureMipmapLimit");
    return g_mipmapLimit;
}

void QualitySettings::SetGlobalTextureMipmapLimit(int limit) {
    VORN_MAIN_THREAD_ONLY("QualitySettings::SetGlobalTextureMipmapLimit");
    g_mipmapLimit = limit;
}

float QualitySettings::reflectionIntensity() {
    VORN_MAIN_THREAD_ONLY("QualitySettings::reflectionIntensity");
    return g_reflectionIntensity;
}

void QualitySettings::SetReflectionIntensity(float intensity) {
    VORN_MAIN_THREAD_ONLY("QualitySettings::SetReflectionIntensity");
    g_reflectionIntensity = intensity;
}

void QualitySettings::Reset() {
    VORN_MAIN_THREAD_ONLY("QualitySettings::Reset");
    g_mipmapLimit = 0;
    g_reflectionIntensity = 1;
}

}  // namespace vorn::engine
