#pragma once

#include <string>

#include "chat/connection/models/CsdkSocketOpModel.h"

namespace vorn::chat {

// Joins a room (op 18, a protobuf RoomJoinRequest); "VCE.RT.RoomJoin" (code, msg, roomId) on
// the receive thread.
class RoomJoinModel : public CsdkSocketOpModel {
public:
    explicit RoomJoinModel(std::string roomId_) : roomId(std::move(roomId_)) {}

    int32_t OpCode() const override { return 18; }
    int32_t RepCode() const override { return 19; }
    VImMsgHandler OnVImMsg() override { return BindReply(&RoomJoinModel::Resp); }
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override;

    void Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string roomId;

protected:
    void Answer(CsdkChatCode code, const std::string& msg) override;
};

}  // namespace vorn::chat
