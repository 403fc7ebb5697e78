#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::chat {

// Outcome of every chat operation, callback and event. Server codes pass through unchanged
// when known; local failures are negative. Member names are part of the game's API.
enum class CsdkChatCode : int32_t {
    CODE_SUCCEED = 2000,
    CODE_FAIL = 2001,
    CODE_PARAMS_INVALID = 2002,
    CODE_SIGN_INVALID = 2003,
    CODE_SYSTEM_ERROR = 2004,
    CODE_REQUEST_EXPIRED = 2005,
    CODE_NOT_FOUND = 2006,
    CODE_NONE_ACCESS = 2007,
    CODE_AUTH_EXPIRED = 2008,
    CODE_LIMITED = 2009,
    CODE_PERMISSIONDENIED = 2010,
    CODE_DUPLICATE = 2011,
    CODE_NOT_FRIEND = 3001,
    CODE_BLOCKED = 3002,
    CODE_ALREADY_FRIEND = 3003,
    CODE_EXCEED_UPPER_LIMITED = 3004,
    CODE_FRIEND_APPLY_REPEATE = 3005,
    OpResultRsBlockedDist = 3006,
    OpResultRsTargetMaxLimited = 3007,
    CODE_Apply_BLOCKED = 3008,
    OpResultRsFriendApplyMaxLimited = 3009,
    CODE_NOT_JOIN_GROUP = 4001,
    CODE_GROUP_BLOCKED = 4002,
    CODE_GROUP_JOIN_FORBID = 4003,
    CODE_USER_IN_OTHER_TEAM = 4004,
    CODE_MEMBER_UPPER_LIMITED = 4005,
    CODE_GROUP_CREATE_EXISTS = 4006,
    CODE_MESSAGE_SEND_FREQUENTLY = 5001,
    CODE_MESSAGE_SEND_DISABLED = 5002,
    CODE_MSG_EVIL = 5003,
    OpResultSessionOrderLimit = 6001,
    CODE_ERROR = -99,
    CODE_NOT_SUPPORT_PLATFORM = -98,
    CODE_HTTP_ERROR = -97,
    CODE_PANIC_HTTP_PROTOCOL_PARSE_ERROR = -96,
    CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA = -95,
    CODE_PANIC_LOCAL_DB = -94,
    CODE_KICKOFF_BY_REMOTE = -89,
    CODE_OPERATION_TOO_FREQUENTLY = -81,
    CODE_HAS_LOGIN = -80,
    CODE_VOICE_TOO_SHORT = -70,
    CODE_AUTH_NOT_PASS = -92,
    CODE_REALTIME_CONNECT_ERROR = -199,
    CODE_REALTIME_CONNECT_REFUSED = -198,
    CODE_REALTIME_CONNECT_RESET_BY_PEER = -197,
    CODE_REALTIME_SEND_ERROR = -196,
    CODE_REALTIME_RECEIVE_ERROR = -195,
    CODE_REALTIME_NOT_FIND_CODE = -194,
};

// The member's name ("CODE_ERROR"); a value that is no member gives its decimal number,
// as the platform prints an undeclared enumeration value.
std::string ToString(CsdkChatCode code);
// The member of that name, if there is one.
bool TryParse(std::string_view name, CsdkChatCode& code);

class CsdkChatCodeTool {
public:
    // The one gate from a server's number to a code: not positive, or not a member, gives
    // CODE_ERROR. Pure; any thread.
    static CsdkChatCode GetEnum(int32_t code);
};

}  // namespace vorn::chat
