#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Refuses a friend application (op 56): "VCE.FriendRefusedOpModel" (code, actToken,
// TargetRoleId, msg) on the receive thread, then ONRefusedAddFriendOp (code, msg) on the main
// thread. actToken is a secret and never logged.
class FriendRefusedOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 56; }
    int32_t RepCode() const override { return 57; }
    VImMsgHandler OnVImMsg() override { return BindReply(&FriendRefusedOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string actToken;
    std::string TargetRoleId;
    VORN_JSON_FIELDS(FriendRefusedOpModel, actToken, TargetRoleId)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
