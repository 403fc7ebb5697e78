/*
 * Converts notify kinds to and from numbers. Both directions share IsPlainMember, so a new member
 * at or above 0 takes effect once it is listed there. The numbers -2 and -1 are written out in
 * Code and again in DeCode, and the two places must agree for a round trip to hold.
 */
#include "chat/foundation/entities/CsdkChatNotifyTypeUtil.h"

namespace vorn::chat {

namespace {

// The members at or above 0, which travel as their own value.
bool IsPlainMember(int64_t code) {
    // The list has gaps: 7, 12 and 4003 are absent and end as NOTIFY_UNKNOWN in DeCode.
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11:
        case 13:
        case 100:
        case 3000:
        case 3001:
        case 3002:
        case 3003:
        case 3004:
        case 3005:
        case 4001:
        case 4002:
        case 4004:
        case 4005:
        case 4006:
            return true;
        default:
            return false;
    }
}

}  // namespace

double CsdkChatNotifyTypeUtil::Code(CsdkChatNotifyType type) {
    switch (type) {
        case CsdkChatNotifyType::NOTIFY_UNKNOWN:
            return -999;
        case CsdkChatNotifyType::NOTIFY_ERROR:
            return -2;
        case CsdkChatNotifyType::NOTIFY_INVALID:
            return -1;
        default: {
            const auto raw = static_cast<int64_t>(type);
            // A type with no number of its own is sent as -999, which DeCode turns into
            // NOTIFY_UNKNOWN, so its identity is lost on the way.
            return IsPlainMember(raw) ? static_cast<double>(raw) : -999;
        }
    }
}

CsdkChatNotifyType CsdkChatNotifyTypeUtil::DeCode(int64_t code) {
    if (code == -2) return CsdkChatNotifyType::NOTIFY_ERROR;
    if (code == -1) return CsdkChatNotifyType::NOTIFY_INVALID;
    // The full 64-bit value is tested before the cast, so 4294967297 is not mistaken for 1.
    if (IsPlainMember(code)) return static_cast<CsdkChatNotifyType>(code);
    return CsdkChatNotifyType::NOTIFY_UNKNOWN;
}

bool CsdkChatNotifyTypeUtil::Equal(double code, CsdkChatNotifyType type) {
    // With -999 this holds for every type that has no number, not just NOTIFY_UNKNOWN.
    return Code(type) == code;
}

}  // namespace vorn::chat
