/*
 * Reads code and text from the reply, fires them into the friend slot only if TakeAnswer returns
 * true, then posts success back; a null message does none of this.
 */
#include "chat/connection/models/UnBlockFriendOpModel.h"

#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void UnBlockFriendOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    const auto [code, msg] = ReadReply(*message);
    if (TakeAnswer()) Answer(code, msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void UnBlockFriendOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    CsdkFriendDelegateProxy::ONUnBlockFriendOp.Fire(code, msg);
}

}  // namespace vorn::chat
