/*
 * Builds a one-line log text with the status as its number, such as "status:-2" for a message
 * being sent.
 */
#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

std::string CsdkMsgStruct::ToString() const {
    return "msgId:" + msgId + " | clientMsgId:" + clientMsgId + " | msgType:" + msgType +
           " | sequence:" + std::to_string(sequence) + " | status:" + std::to_string(status);
}

}  // namespace vorn::chat
