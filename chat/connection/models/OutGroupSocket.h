#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Quits a group (op 40). On the receive thread: "VCE.CsdkChatConnectOp.OpGroupQuitReply" (code,
// the group or none, msg), then "VCE.REFRESH_FRIEND_NOTIFY" (code, msg).
class OutGroupSocket : public CsdkSocketOpModel {
public:
    OutGroupSocket() = default;
    OutGroupSocket(std::string customId_, std::string groupType_)
        : customId(std::move(customId_)), groupType(std::move(groupType_)) {}

    int32_t OpCode() const override { return 40; }
    int32_t RepCode() const override { return 41; }
    VImMsgHandler OnVImMsg() override { return BindReply(&OutGroupSocket::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string customId;
    std::string groupType;
    VORN_JSON_FIELDS(OutGroupSocket, customId, groupType)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
