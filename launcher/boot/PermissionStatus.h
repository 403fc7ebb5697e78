#pragma once

namespace vorn::launcher {

// Where a run-time permission stands for the start-up flow.
enum class PermissionStatus : int { NotRequested = 0, Granted = 1, Denied = 2 };

const char* PermissionStatusName(PermissionStatus status);

}  // namespace vorn::launcher
