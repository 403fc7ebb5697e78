#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Joins a group (op 32). On the receive thread: "VCE.CsdkChatConnectOp.OpGroupJoinReply" (code,
// the group or none, msg), then "VCE.REFRESH_FRIEND_NOTIFY" (code, msg).
class IntoGroup : public CsdkSocketOpModel {
public:
    IntoGroup() = default;
    IntoGroup(std::string customId_, std::string groupType_)
        : customId(std::move(customId_)), groupType(std::move(groupType_)) {}

    int32_t OpCode() const override { return 32; }
    int32_t RepCode() const override { return 33; }
    VImMsgHandler OnVImMsg() override { return BindReply(&IntoGroup::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string customId;
    std::string groupType;
    std::string groupName;
    VORN_JSON_FIELDS(IntoGroup, customId, groupType, groupName)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
