/*
 * Maps chat codes to their names and back through one constexpr table. All three lookups scan it
 * from the top and differ in what they do on a miss: ToString prints the number, TryParse returns
 * false and GetEnum answers CODE_ERROR. A new enumerator needs a row here as well, or its number
 * from a server is treated as unknown.
 */
#include "chat/foundation/codes/CsdkChatCode.h"

#include <array>
#include <utility>

namespace vorn::chat {
namespace {

// Stringizing the enumerator keeps name and value together: VORN_CODE(CODE_FAIL) becomes the pair
// of CsdkChatCode::CODE_FAIL and "CODE_FAIL". Renaming a member therefore changes its text too.
#define VORN_CODE(name)                         \
    std::pair<CsdkChatCode, std::string_view> { \
        CsdkChatCode::name, #name               \
    }

// Declaration order: the first member of a value wins.
constexpr std::array kMembers = {
    VORN_CODE(CODE_SUCCEED),
    VORN_CODE(CODE_FAIL),
    VORN_CODE(CODE_PARAMS_INVALID),
    VORN_CODE(CODE_SIGN_INVALID),
    VORN_CODE(CODE_SYSTEM_ERROR),
    VORN_CODE(CODE_REQUEST_EXPIRED),
    VORN_CODE(CODE_NOT_FOUND),
    VORN_CODE(CODE_NONE_ACCESS),
    VORN_CODE(CODE_AUTH_EXPIRED),
    VORN_CODE(CODE_LIMITED),
    VORN_CODE(CODE_PERMISSIONDENIED),
    VORN_CODE(CODE_DUPLICATE),
    VORN_CODE(CODE_NOT_FRIEND),
    VORN_CODE(CODE_BLOCKED),
    VORN_CODE(CODE_ALREADY_FRIEND),
    VORN_CODE(CODE_EXCEED_UPPER_LIMITED),
    VORN_CODE(CODE_FRIEND_APPLY_REPEATE),
    VORN_CODE(OpResultRsBlockedDist),
    VORN_CODE(OpResultRsTargetMaxLimited),
    VORN_CODE(CODE_Apply_BLOCKED),
    VORN_CODE(OpResultRsFriendApplyMaxLimited),
    VORN_CODE(CODE_NOT_JOIN_GROUP),
    VORN_CODE(CODE_GROUP_BLOCKED),
    VORN_CODE(CODE_GROUP_JOIN_FORBID),
    VORN_CODE(CODE_USER_IN_OTHER_TEAM),
    VORN_CODE(CODE_MEMBER_UPPER_LIMITED),
    VORN_CODE(CODE_GROUP_CREATE_EXISTS),
    VORN_CODE(CODE_MESSAGE_SEND_FREQUENTLY),
    VORN_CODE(CODE_MESSAGE_SEND_DISABLED),
    VORN_CODE(CODE_MSG_EVIL),
    VORN_CODE(OpResultSessionOrderLimit),
    VORN_CODE(CODE_ERROR),
    VORN_CODE(CODE_NOT_SUPPORT_PLATFORM),
    VORN_CODE(CODE_HTTP_ERROR),
    VORN_CODE(CODE_PANIC_HTTP_PROTOCOL_PARSE_ERROR),
    VORN_CODE(CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA),
    VORN_CODE(CODE_PANIC_LOCAL_DB),
    VORN_CODE(CODE_KICKOFF_BY_REMOTE),
    VORN_CODE(CODE_OPERATION_TOO_FREQUENTLY),
    VORN_CODE(CODE_HAS_LOGIN),
    VORN_CODE(CODE_VOICE_TOO_SHORT),
    VORN_CODE(CODE_AUTH_NOT_PASS),
    VORN_CODE(CODE_REALTIME_CONNECT_ERROR),
    VORN_CODE(CODE_REALTIME_CONNECT_REFUSED),
    VORN_CODE(CODE_REALTIME_CONNECT_RESET_BY_PEER),
    VORN_CODE(CODE_REALTIME_SEND_ERROR),
    VORN_CODE(CODE_REALTIME_RECEIVE_ERROR),
    VORN_CODE(CODE_REALTIME_NOT_FIND_CODE),
};

#undef VORN_CODE

}  // namespace

std::string ToString(CsdkChatCode code) {
    for (const auto& [member, name] : kMembers) {
        if (member == code) return std::string(name);
    }
    // Reached by values cast from a plain integer, for example 2500, which prints as "2500".
    return std::to_string(static_cast<int32_t>(code));
}

// The match is exact and case-sensitive, and digits such as "2000" are not accepted. On false,
// code keeps the value it had, so the result must be tested first.
bool TryParse(std::string_view name, CsdkChatCode& code) {
    for (const auto& [member, memberName] : kMembers) {
        if (memberName == name) {
            code = member;
            return true;
        }
    }
    return false;
}

CsdkChatCode CsdkChatCodeTool::GetEnum(int32_t code) {
    // Negative members stand for local failures, so a server sending -94 must not appear as
    // CODE_PANIC_LOCAL_DB; it becomes CODE_ERROR, as does 0.
    if (code < 1) return CsdkChatCode::CODE_ERROR;
    // The positive members are few and sorted; a scan is cheaper than a table built once.
    for (const auto& [member, name] : kMembers) {
        if (static_cast<int32_t>(member) == code) return member;
    }
    return CsdkChatCode::CODE_ERROR;
}

}  // namespace vorn::chat
