/*
 * Describes one socket request whose public fields become its JSON body and whose reply is bound
 * to Resp, which passes code and text on to Answer.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Unblocks a user (op 28); the reply goes to ONUnBlockFriendOp on the main thread.
class UnBlockFriendOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 28; }
    // The socket manager takes a received frame's op as its reply type minus one, so this must
    // stay OpCode() + 1: 29 leads back to 28.
    int32_t RepCode() const override { return 29; }
    VImMsgHandler OnVImMsg() override { return BindReply(&UnBlockFriendOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string fromRoleId;
    std::string toRoleId;
    std::string toUid;
    VORN_JSON_FIELDS(UnBlockFriendOpModel, fromRoleId, toRoleId, toUid)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
