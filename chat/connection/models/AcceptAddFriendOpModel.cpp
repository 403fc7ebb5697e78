#include "chat/connection/models/AcceptAddFriendOpModel.h"

#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

void AcceptAddFriendOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    ParseMsgDebug(message, postBack);
    const auto [code, msg] = ReadReply(*message);
    if (TakeAnswer()) Answer(code, msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void AcceptAddFriendOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    if (code != CsdkChatCode::CODE_SUCCEED) {
        // A refusal or failure leaves the slot set for another try.
        OnMainThread([code, msg] {
            if (auto callback = CsdkFriendDelegateProxy::ONAcceptAddFriendOp.Get())
                callback(code, msg);
        });
        return;
    }
    OnMainThread([code, msg, actToken = actToken, toRoleId = toRoleId] {
        auto bus = VCEventCenter::Instance();
        bus->Send(VCEventKeys::REFRESH_DELETE_FRIEND_MSG_NOTIFY, code, msg, actToken, toRoleId);
        bus->Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg);
        // On the main thread the slot runs at once and is emptied.
        CsdkFriendDelegateProxy::ONAcceptAddFriendOp.Invoke(code, msg);
    });
}

}  // namespace vorn::chat
