/*
 * Maps the integer codes of the two enums to their texts by table lookup; a null result lets
 * uploadUserLog refuse a bad code before it calls Java.
 */
#include "platform/telemetry/UserEventType.h"

namespace vorn::platform {

const char* UserEventTypeText(int type) {
    static constexpr const char* kTexts[] = {"user_set",       "user_setOnce", "user_add",
                                             "user_unset",     "user_del",     "user_append",
                                             "user_uniqAppend"};
    // The bound 6 is the last index of the seven-entry table, so both must grow together.
    return type >= 0 && type <= 6 ? kTexts[type] : nullptr;
}

const char* UserTypeName(int type) {
    static constexpr const char* kNames[] = {
        "DEVICE",          "ACCOUNT",          "ROLE", "DEVICE_AND_ACCOUNT",
        "DEVICE_AND_ROLE", "ACCOUNT_AND_ROLE", "ALL"};
    return type >= 0 && type <= 6 ? kNames[type] : nullptr;
}

}  // namespace vorn::platform
