/*
 * Sends the room id as a protobuf request and settles the exchange when the reply arrives. The
 * parsed code and text stay local, while TakeAnswer and the post-back still run so the request is
 * finished.
 */
#include "chat/connection/models/RoomQuitModel.h"

#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

std::unique_ptr<google::protobuf::Message> RoomQuitModel::OnPbUp() const {
    auto request = std::make_unique<zezedu::client::v2::dto::RoomQuitRequest>();
    request->set_roomid(roomId);
    return request;
}

void RoomQuitModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    zezedu::client::v2::dto::RoomQuiteResponse reply;
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    ParsePb(reply, *message, code, msg);
    TakeAnswer();
    ImMsgPostBackSuccess(*message, postBack);
}

}  // namespace vorn::chat
