/*
 * Declares a JSON request whose public fields are filled by the caller before Send and whose reply
 * is bound to Resp.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// A friend application (op 22); its reply goes to CsdkFriendDelegateProxy::ONAddFriendOp on the
// main thread.
class AddFriendOpModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 22; }
    // The reply op must match the one that answers op 22; ReadReply turns a reply with another op
    // into -194.
    int32_t RepCode() const override { return 23; }
    VImMsgHandler OnVImMsg() override { return BindReply(&AddFriendOpModel::Resp); }
    std::optional<std::string> ToJsonText() const override { return JsonOf(*this); }

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string toUid;
    std::string from;
    std::string fromRoleId;
    std::string toRoleId;
    // Lists the members that go into the JSON body; a new field must be added here as well.
    VORN_JSON_FIELDS(AddFriendOpModel, toUid, from, fromRoleId, toRoleId)

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
