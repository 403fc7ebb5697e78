#pragma once

#include <string>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Quits a room (op 20, a protobuf RoomQuitRequest); its reply, whatever its code, only
// releases its handler entry.
class RoomQuitModel : public CsdkSocketOpModel {
public:
    explicit RoomQuitModel(std::string roomId_) : roomId(std::move(roomId_)) {}

    int32_t OpCode() const override { return 20; }
    int32_t RepCode() const override { return 21; }
    VImMsgHandler OnVImMsg() override { return BindReply(&RoomQuitModel::Resp); }
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override;

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string roomId;

protected:
    void Answer(CsdkChatCode, const std::string&) override {}
};

}  // namespace vorn::chat
