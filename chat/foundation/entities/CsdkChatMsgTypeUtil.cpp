/*
 * Converts message kinds to and from numbers, answering -99 in both directions for anything
 * outside the table. IsMember guards the integer overload and Code, while the double overload
 * walks its own list, so a new member has to go into both.
 */
#include "chat/foundation/entities/CsdkChatMsgTypeUtil.h"

#include <initializer_list>

namespace vorn::chat {

namespace {

bool IsMember(int32_t code) {
    switch (code) {
        case -99:
        case -2:
        case -1:
        case 0:
        case 1:
        case 2:
            return true;
        default:
            return false;
    }
}

}  // namespace

CsdkChatMsgType CsdkChatMsgTypeUtil::DeCode(int32_t code) {
    // The enum can hold any int32_t, so without the test 7 would become a value that has no name.
    return IsMember(code) ? static_cast<CsdkChatMsgType>(code) : CsdkChatMsgType::MESSAGE_ERROR;
}

CsdkChatMsgType CsdkChatMsgTypeUtil::DeCode(double code) {
    // Compared as numbers, so a NaN or a fraction never matches a member.
    for (int32_t member : {-99, -2, -1, 0, 1, 2}) {
        if (code == static_cast<double>(member)) return static_cast<CsdkChatMsgType>(member);
    }
    return CsdkChatMsgType::MESSAGE_ERROR;
}

double CsdkChatMsgTypeUtil::Code(CsdkChatMsgType type) {
    const auto raw = static_cast<int32_t>(type);
    return IsMember(raw) ? static_cast<double>(raw) : -99.0;
}

bool CsdkChatMsgTypeUtil::Equal(double code, CsdkChatMsgType type) {
    // A type outside the table equals -99.0, because Code folds it there first.
    return Code(type) == code;
}

}  // namespace vorn::chat
