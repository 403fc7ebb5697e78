/*
 * Reads the reply to a block request into a code and text, and fires one slot with them, once per
 * request.
 */
#include "chat/connection/models/BlockFriendOpModel.h"

#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void BlockFriendOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    const auto [code, msg] = ReadReply(*message);
    if (TakeAnswer()) Answer(code, msg);
    // Posted back even when the answer was already taken.
    ImMsgPostBackSuccess(*message, postBack);
}

void BlockFriendOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    CsdkFriendDelegateProxy::ONBlockFriendOp.Fire(code, msg);
}

}  // namespace vorn::chat
