#pragma once

// The level scales of the quality aspects, as presets and the quality assets store them.
// Min and Max are bounds, not levels.
namespace vorn::launcher {

enum class ShadowQualityType : int { Min = -1, Off = 0, Low = 1, High = 2, Extreme = 3, Max = 4 };
enum class WaterQualityType : int {
    Min = -2,
    VeryLow = -1,
    Low = 0,
    Middle = 1,
    High = 2,
    Extreme = 3,
    Max = 4
};
enum class EnvironmentQualityType : int { Min = -1, Low = 0, Middle = 1, High = 2, Max = 3 };
enum class SceneMeshQualityType : int { Min = -1, Low = 0, Middle = 1, High = 2, Max = 3 };
enum class ParticleQualityType : int { Min = -1, Low = 0, Middle = 1, High = 2, Max = 3 };
enum class TextureQualityType : int { Min = -1, Low = 0, Middle = 1, High = 2, Max = 3 };
enum class FrameQualityType : int { Min = -1, Low = 0, Middle = 1, High = 2, NoLimit = 3, Max = 4 };
enum class RenderScaleQualityType : int {
    Min = -2,
    VeryLow = -1,
    Low = 0,
    Middle = 1,
    High = 2,
    Max = 3
};
enum class ShadowCascadesOption : int { NoCascades = 0, TwoCascades = 1, FourCascades = 2 };

}  // namespace vorn::launcher
