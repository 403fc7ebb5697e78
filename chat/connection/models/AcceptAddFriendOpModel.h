#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"

namespace vorn::chat {

// Accepts a friend application (op 24). On 2000 the main thread gets
// "VCE.REFRESH_DELETE_FRIEND_MSG_NOTIFY" (code, msg, actToken, toRoleId),
// "VCE.REFRESH_FRIEND_NOTIFY" (code, msg) and then ONAcceptAddFriendOp, which is emptied; any other
// code reaches the slot and leaves it set. Each request answers the callback the slot held when
// it was made, once. actToken is a secret and never logged.
class AcceptAddFriendOpModel : public CsdkSocketOpModel {
public:
    AcceptAddFriendOpModel();

    int32_t OpCode() const override { return 24; }
    int32_t RepCode() const override { return 25; }
    VImMsgHandler OnVImMsg() override { return BindReply(&AcceptAddFriendOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string fromRoleId;
    std::string toRoleId;
    std::string actToken;
    VORN_JSON_FIELDS(AcceptAddFriendOpModel, fromRoleId, toRoleId, actToken)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;

private:
    const CsdkFriendDelegateProxy::OpSlot::Ticket request_;
};

}  // namespace vorn::chat
