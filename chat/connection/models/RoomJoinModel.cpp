/*
 * Carries a room id out as a protobuf body and turns the reply into one event for listeners. Resp
 * parses the reply first, and Answer sends the event only if TakeAnswer returns true; a null
 * message ends the handling with nothing sent.
 */
#include "chat/connection/models/RoomJoinModel.h"

#include "chat/foundation/events/VCEventCenter.h"
#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

std::unique_ptr<google::protobuf::Message> RoomJoinModel::OnPbUp() const {
    auto request = std::make_unique<zezedu::client::v2::dto::RoomJoinRequest>();
    request->set_roomid(roomId);
    return request;
}

void RoomJoinModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    zezedu::client::v2::dto::RoomJoinResponse reply;
    // The code starts as an error, so a reply that ParsePb cannot turn into a result is not
    // announced as success.
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    ParsePb(reply, *message, code, msg);
    if (TakeAnswer()) Answer(code, msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void RoomJoinModel::Answer(CsdkChatCode code, const std::string& msg) {
    VCEventCenter::Instance()->Send(VCEventKeys::RT_RoomJoin, code, msg, roomId);
}

}  // namespace vorn::chat
