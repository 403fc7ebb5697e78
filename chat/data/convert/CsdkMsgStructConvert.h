#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v3beta/dto/message/model/message_model.pb.h"

namespace vorn::chat {

// Server messages (both protocol generations) to the SDK's message records. The local user's
// mark decides IsSelfMsg. Stateless; any thread.
class CsdkMsgStructConvert {
public:
    using MsgList = std::vector<std::shared_ptr<CsdkMsgStruct>>;

    static std::shared_ptr<CsdkMsgStruct> PbMessage2CsdkMsgStruct(
        const zezedu::client::v2::dto::message::model::Message& message,
        const std::string& localUserMark);
    static std::shared_ptr<CsdkMsgStruct> PbMessage2CsdkMsgStruct(
        const zezedu::client::v3beta::dto::message::model::Message& message,
        const std::string& localUserMark);
    // Same order as the input.
    static MsgList PbMessageList2CsdkMsgStruct(
        const google::protobuf::RepeatedPtrField<zezedu::client::v2::dto::message::model::Message>&
            messages,
        const std::string& localUserMark);
};

}  // namespace vorn::chat
