#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/connection/socket/OpModel.h"
#include "chat/connection/socket/VImMsgProtoUtil.h"
#include "client/v2/dto/protocol.pb.h"

namespace vorn::chat {

// A request model with the readers of its reply: the op and reply op it reports are its
// OpCode and RepCode.
class BizModel : public OpModel {
public:
    int32_t OpType() const override { return OpCode(); }
    int32_t RepType() const override { return RepCode(); }

protected:
    using APIResult = zezedu::client::v2::dto::APIResult;

    // An enveloped protobuf reply: the envelope (its code mapped into code, its msg into msg,
    // payload filled from data on 2000), or nothing with -195 for another reply op, an empty
    // body or a body that is no envelope.
    std::optional<APIResult> ParsePb(google::protobuf::Message& payload, const IVImMsg& message,
                                     CsdkChatCode& code, std::string& msg) const;
    // The same, answering through the post-back: Fail for another reply op, Success on 2000,
    // nothing otherwise.
    std::optional<APIResult> ParsePbDebug(google::protobuf::Message& payload,
                                          const VImMsgPtr& message, const VImMsgPostBack& postBack);
    // Checks the reply op of a JSON reply and posts back.
    void ParseMsgDebug(const VImMsgPtr& message, const VImMsgPostBack& postBack);
    // The payload of a JSON reply; -194 for another reply op.
    template <class T>
    std::shared_ptr<T> ParseRepMsg(const IVImMsg& message, CsdkChatCode& code,
                                   std::string& msg) const {
        if (message.RepType() != RepCode()) {
            code = CsdkChatCode::CODE_REALTIME_NOT_FIND_CODE;
            msg.clear();
            return nullptr;
        }
        return VImMsgProtoUtil::ParseRep<T>(message.RepType(), &message, code, msg, SendDebug());
    }

    bool SendDebug() const;

private:
    void WrongReply(const IVImMsg& message, bool asHex) const;
};

}  // namespace vorn::chat
