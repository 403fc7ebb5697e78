/*
 * Numbers the user event and user scope codes. The values index the text tables in
 * UserEventType.cpp, so a new or moved enumerator needs the same change there.
 */
#pragma once

namespace vorn::platform {

enum class UserEventType : int {
    user_set = 0,
    user_set_once = 1,
    user_add = 2,
    user_unset = 3,
    user_del = 4,
    user_append = 5,
    user_uniqAppend = 6,
};

enum class UserType : int {
    DEVICE = 0,
    ACCOUNT = 1,
    ROLE = 2,
    DEVICE_AND_ACCOUNT = 3,
    DEVICE_AND_ROLE = 4,
    ACCOUNT_AND_ROLE = 5,
    ALL = 6,
};

// The texts sent for each; null outside 0..6.
const char* UserEventTypeText(int type);
const char* UserTypeName(int type);

}  // namespace vorn::platform
