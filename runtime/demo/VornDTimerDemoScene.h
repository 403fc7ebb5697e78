#pragma once

#include "engine/core/Engine.h"

namespace vorn::runtime {

// The timer demo scene: a canvas with the three rows (label in a scroll view, add, replace
// and delete buttons) and the panel that drives them. Objects are named after the panel's
// fields ("ButtonTimerTaskAdd", "TimerTaskText", ...).
inline constexpr const char* kTimerDemoScene = "VornDTimerDemo";

void RegisterTimerDemoScene(engine::Engine& engine);

}  // namespace vorn::runtime
