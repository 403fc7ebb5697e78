/*
 * Declares a JSON request naming both roles and the blocked user's uid, answered with a code and
 * text only.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Blocks a user (op 26); the reply goes to ONBlockFriendOp on the main thread.
class BlockFriendOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 26; }
    int32_t RepCode() const override { return 27; }
    // Binds the reply to this class's own Resp, which must keep the signature BindReply expects.
    VImMsgHandler OnVImMsg() override { return BindReply(&BlockFriendOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string fromRoleId;
    std::string toRoleId;
    std::string toUid;
    VORN_JSON_FIELDS(BlockFriendOpModel, fromRoleId, toRoleId, toUid)

protected:
    // Shared by Resp and the base's OnSendFailed, so success and failure reach the same slot.
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
