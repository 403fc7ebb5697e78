#pragma once

#include "platform/sdk/SDKBase.h"

namespace vorn::platform {

// The HarmonyOS shell: every operation keeps the base behaviour until the platform's own
// bridge exists.
class SDKHarmony final : public SDKBase {};

}  // namespace vorn::platform
