/*
 * Converts between send states and their numbers with two switches that must stay in step: a new
 * state needs a case in both. For example, -2 decodes to Sending and encodes back to -2, while 5
 * decodes to Unknown and then encodes to -99.
 */
#include "chat/foundation/entities/CsdkMsgStatusUtils.h"

namespace vorn::chat {

int32_t CsdkMsgStatusUtils::Encode(CsdkMsgStatus status) {
    switch (status) {
        case CsdkMsgStatus::PreSend:
        case CsdkMsgStatus::Sending:
        case CsdkMsgStatus::Fail:
        case CsdkMsgStatus::Finish:
            return static_cast<int32_t>(status);
        default:
            return -99;
    }
}

CsdkMsgStatus CsdkMsgStatusUtils::Decode(int32_t code) {
    switch (code) {
        case -3:
        case -2:
        case -1:
        case 0:
            return static_cast<CsdkMsgStatus>(code);
        default:
            return CsdkMsgStatus::Unknown;
    }
}

}  // namespace vorn::chat
