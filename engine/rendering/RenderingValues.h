#pragma once

namespace vorn::engine {

// Engine-wide rendering values the quality code sets: the texture mip limit (0 full
// resolution, each step halves it) and the reflection intensity of the environment.
// Plain values here. Main thread only.
class RenderingValues {
public:
    static int globalTextureMipmapLimit();
    static void SetGlobalTextureMipmapLimit(int limit);
    static float reflectionIntensity();
    static void SetReflectionIntensity(float intensity);
    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace vorn::engine
