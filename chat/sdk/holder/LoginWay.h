/*
 * Tells which authentication is repeated when a session logs in again.
 */
#pragma once

#include <cstdint>

namespace vorn::chat {

enum class LoginWay : int32_t { AuthCode = 0, RoleId = 1 };

}  // namespace vorn::chat
