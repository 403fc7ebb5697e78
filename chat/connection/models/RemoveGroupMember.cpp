#include "chat/connection/models/RemoveGroupMember.h"

#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"

namespace vorn::chat {

void RemoveGroupMember::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    const auto [code, msg] = ReadReply(*message);
    ImMsgPostBackSuccess(*message, postBack);
    if (TakeAnswer()) Answer(code, msg);
}

void RemoveGroupMember::Answer(CsdkChatCode code, const std::string& msg) {
    // The slot is emptied as it fires: the game sets it again for its next request.
    CsdkGroupDelegateProxy::ONGroupRemoveMembers.Fire(code, msg);
}

}  // namespace vorn::chat
