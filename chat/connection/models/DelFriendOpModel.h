/*
 * Declares a JSON request naming both roles and the friend's uid, whose answer carries no data.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Deletes a friend (op 54); the reply goes to ONDelFriendOp on the main thread.
class DelFriendOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 54; }
    // Op 54 is answered by op 55; ReadReply reports -194 for a reply with another op.
    int32_t RepCode() const override { return 55; }
    VImMsgHandler OnVImMsg() override { return BindReply(&DelFriendOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string fromRoleId;
    std::string toRoleId;
    std::string toUid;
    // The member names given here are the ones JsonOf writes, so renaming one changes the body
    // sent.
    VORN_JSON_FIELDS(DelFriendOpModel, fromRoleId, toRoleId, toUid)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
