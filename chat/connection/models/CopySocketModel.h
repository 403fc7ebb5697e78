#pragma once

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Op 0 with an empty heartbeat body; its reply only releases its handler entry.
class CopySocketModel : public CsdkSocketOpModel {
public:
    int32_t OpCode() const override { return 0; }
    int32_t RepCode() const override { return 1; }
    VImMsgHandler OnVImMsg() override { return BindReply(&CopySocketModel::Resp); }
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override;

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

protected:
    void Answer(CsdkChatCode, const std::string&) override {}
};

}  // namespace vorn::chat
