#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Removes a member from a group (op 52); ONGroupRemoveMembers (code, msg) on the main thread,
// emptied.
class RemoveGroupMember : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 52; }
    int32_t RepCode() const override { return 53; }
    VImMsgHandler OnVImMsg() override { return BindReply(&RemoveGroupMember::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string groupId;
    std::string toUid;
    VORN_JSON_FIELDS(RemoveGroupMember, groupId, toUid)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
