/*
 * Answers a friend application through one slot: a reply and a failed send both end in Answer, and
 * TakeAnswer lets only the first of them fire it.
 */
#include "chat/connection/models/AddFriendOpModel.h"

#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void AddFriendOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    const auto [code, msg] = ReadReply(*message);
    if (TakeAnswer()) Answer(code, msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void AddFriendOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    CsdkFriendDelegateProxy::ONAddFriendOp.Fire(code, msg);
}

}  // namespace vorn::chat
