/*
 * Keeps the mip limit and reflection intensity as plain process-wide variables. No lock guards
 * them, so each accessor carries a main-thread check, and setters take values without a range
 * check.
 */
#include "engine/rendering/RenderingValues.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {
namespace {

// Main thread only.
int g_mipmapLimit = 0;
// Both starting values appear again in Reset() and must be kept equal to those.
float g_reflectionIntensity = 1;

}  // namespace

int RenderingValues::globalTextureMipmapLimit() {
    VORN_MAIN_THREAD_ONLY("RenderingValues::globalTextureMipmapLimit");
    return g_mipmapLimit;
}

void RenderingValues::SetGlobalTextureMipmapLimit(int limit) {
    VORN_MAIN_THREAD_ONLY("RenderingValues::SetGlobalTextureMipmapLimit");
    g_mipmapLimit = limit;
}

float RenderingValues::reflectionIntensity() {
    VORN_MAIN_THREAD_ONLY("RenderingValues::reflectionIntensity");
    return g_reflectionIntensity;
}

void RenderingValues::SetReflectionIntensity(float intensity) {
    VORN_MAIN_THREAD_ONLY("RenderingValues::SetReflectionIntensity");
    g_reflectionIntensity = intensity;
}

void RenderingValues::Reset() {
    VORN_MAIN_THREAD_ONLY("RenderingValues::Reset");
    g_mipmapLimit = 0;
    g_reflectionIntensity = 1;
}

}  // namespace vorn::engine
