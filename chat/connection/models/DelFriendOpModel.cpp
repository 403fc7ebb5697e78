/*
 * Reads the reply to a friend deletion and fires one slot with its code and text; a failed send
 * reaches the same slot through Answer.
 */
#include "chat/connection/models/DelFriendOpModel.h"

#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void DelFriendOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    ParseMsgDebug(message, postBack);
    const auto [code, msg] = ReadReply(*message);
    // Whichever comes first, reply or failure, takes the answer.
    if (TakeAnswer()) Answer(code, msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void DelFriendOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    CsdkFriendDelegateProxy::ONDelFriendOp.Fire(code, msg);
}

}  // namespace vorn::chat
