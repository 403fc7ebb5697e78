#pragma once

#include "launcher/ship/LaunchShipData.h"

namespace vorn::launcher {

// The wave motion of one ship type: vertical bobbing, pitch and roll as sines of time.
struct SineCurveInfo {
    GShipType shipType = GShipType::All;
    float amplitudeY = -0.06f, frequencyY = 0.8f;  // bobbing
    float amplitudeX = 0.6f, frequencyX = 0.8f;    // pitch, degrees
    float amplitudeZ = 2, frequencyZ = 1;          // roll, degrees
    // Seconds before the pitch starts; it runs down once per entry.
    float xDelay = 0.6f;
    // Not read by the motion.
    float curamplitudeY = 0, curamplitudeX = 0, curamplitudeZ = 0;
};

}  // namespace vorn::launcher
