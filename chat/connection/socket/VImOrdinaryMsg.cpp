/*
 * Fills the inherited op type, reply type and thread id fields.
 */
#include "chat/connection/socket/VImOrdinaryMsg.h"

namespace vorn::chat {

VImOrdinaryMsg::VImOrdinaryMsg(int32_t opType, int32_t repType) {
    opType_ = opType;
    repType_ = repType;
    tid_ = VImThreadId();
}

}  // namespace vorn::chat
