#include "chat/connection/models/AcceptAddFriendOpModel.h"

#include "chat/foundation/events/VCEventCenter.h"

namespace vorn::chat {

AcceptAddFriendOpModel::AcceptAddFriendOpModel()
    : request_(CsdkFriendDelegateProxy::ONAcceptAddFriendOp.CaptureOwn()) {}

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
        OnMainThread([request = request_, code, msg] {
            CsdkFriendDelegateProxy::ONAcceptAddFriendOp.InvokeKeeping(request, code, msg);
        });
        return;
    }
    OnMainThread([request = request_, code, msg, actToken = actToken, toRoleId = toRoleId] {
        auto bus = VCEventCenter::Instance();
        bus->Send(VCEventKeys::REFRESH_DELETE_FRIEND_MSG_NOTIFY, code, msg, actToken, toRoleId);
        bus->Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg);
        // On the main thread the request's callback runs at once and the slot is emptied.
        CsdkFriendDelegateProxy::ONAcceptAddFriendOp.Invoke(request, code, msg);
    });
}

}  // namespace vorn::chat
