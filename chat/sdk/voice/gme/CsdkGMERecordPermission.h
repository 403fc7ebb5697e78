/*
 * Names the recording-permission states, with fixed values 0 to 3 that plain integers can be
 * compared with.
 */
#pragma once

#include <cstdint>

namespace vorn::chat {

enum class CsdkGMERecordPermission : int32_t {
    VOICE_PERMISSION_GRANTED = 0,
    VOICE_PERMISSION_Denied = 1,
    VOICE_PERMISSION_NotDetermined = 2,
    VOICE_PERMISSION_ERROR = 3,
};

}  // namespace vorn::chat
