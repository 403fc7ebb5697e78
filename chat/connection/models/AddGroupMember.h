#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Adds members to a group (op 36); ONGroupAddMembers (code, msg) on the main thread, emptied.
class AddGroupMember : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 36; }
    int32_t RepCode() const override { return 37; }
    VImMsgHandler OnVImMsg() override { return BindReply(&AddGroupMember::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string groupId;
    std::string groupType;
    std::vector<std::string> uids;
    VORN_JSON_FIELDS(AddGroupMember, groupId, groupType, uids)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
