#pragma once

namespace vorn::engine {

// The ocean renderer's global switches, which the water quality sets. Plain values here.
// Main thread only.
struct OceanSettings {
    bool applyNormalMapping = true;
    bool subsurfaceScattering = true;
    bool subsurfaceShallowColour = true;
    bool smoothnessVariesOverDistance = true;
    bool transparency = true;
    bool caustics = true;
    bool planarReflections = true;
    bool overrideReflectionCubemap = true;
    bool proceduralSky = true;
    bool lightIntensityMax = true;
    bool waves = true;
    int lodDataResolution = 256;

    static OceanSettings& Global();
    // Back to the defaults (tests).
    static void Reset() { Global() = {}; }
};

}  // namespace vorn::engine
