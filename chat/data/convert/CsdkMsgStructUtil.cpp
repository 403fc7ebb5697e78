#include "chat/data/convert/CsdkMsgStructUtil.h"

namespace vorn::chat {

bool CsdkMsgStructUtil::IsMsgSelfSend(CsdkMsgStruct& msg, const std::string& localUserMark) {
    if (!msg.fromUser || localUserMark.empty()) return false;
    if (msg.fromUser->ChatUserMark() != localUserMark) return false;
    msg.IsSelfMsg = true;
    return true;
}

}  // namespace vorn::chat
