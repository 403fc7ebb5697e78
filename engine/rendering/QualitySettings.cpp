#include "engine/rendering/QualitySettings.h"

namespace vorn::engine {
namespace {

// Main thread only.
int g_mipmapLimit = 0;
float g_reflectionIntensity = 1;

}  // namespace

int QualitySettings::globalTextureMipmapLimit() {
    return g_mipmapLimit;
}

void QualitySettings::SetGlobalTextureMipmapLimit(int limit) {
    g_mipmapLimit = limit;
}

float QualitySettings::reflectionIntensity() {
    return g_reflectionIntensity;
}

void QualitySettings::SetReflectionIntensity(float intensity) {
    g_reflectionIntensity = intensity;
}

void QualitySettings::Reset() {
    g_mipmapLimit = 0;
    g_reflectionIntensity = 1;
}

}  // namespace vorn::engine
