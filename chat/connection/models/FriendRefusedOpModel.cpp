/*
 * Announces the outcome of a refusal twice, first as an event sent at once and then through a slot
 * fired on the main thread.
 */
#include "chat/connection/models/FriendRefusedOpModel.h"

#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void FriendRefusedOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    const auto [code, msg] = ReadReply(*message);
    // Kept in a variable because it is needed on both sides of the post-back, and a second
    // TakeAnswer would return false.
    const bool first = TakeAnswer();
    if (first) {
        VCEventCenter::Instance()->Send(VCEventKeys::FriendRefusedOpModel, code, actToken,
                                        TargetRoleId, msg);
    }
    ImMsgPostBackSuccess(*message, postBack);
    // The game's callback goes through the main thread like every other.
    if (first) CsdkFriendDelegateProxy::ONRefusedAddFriendOp.Fire(code, msg);
}

// The failure path keeps the order of event, then slot, but has no message to post back.
void FriendRefusedOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    VCEventCenter::Instance()->Send(VCEventKeys::FriendRefusedOpModel, code, actToken, TargetRoleId,
                                    msg);
    CsdkFriendDelegateProxy::ONRefusedAddFriendOp.Fire(code, msg);
}

}  // namespace vorn::chat
