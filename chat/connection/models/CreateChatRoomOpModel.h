#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Creates a chat room with members (op 30); CsdkGroupDelegateProxy::ONCreateChatRoomOp gets
// (code, msg, the room only with 2000) on the main thread.
class CreateChatRoomOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 30; }
    int32_t RepCode() const override { return 31; }
    VImMsgHandler OnVImMsg() override { return BindReply(&CreateChatRoomOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string groupType;
    std::string customId;
    std::vector<std::string> uids;
    std::string groupName;
    VORN_JSON_FIELDS(CreateChatRoomOpModel, groupType, customId, uids, groupName)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
