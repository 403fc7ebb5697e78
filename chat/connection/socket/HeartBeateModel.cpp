/*
 * Builds the empty heartbeat and reads its answer, reporting success apart from the returned
 * message.
 */
#include "chat/connection/socket/HeartBeateModel.h"

namespace vorn::chat {

HeartBeateModel::HeartBeateModel() : VImOrdinaryMsg(2, 3) {}

std::unique_ptr<google::protobuf::Message> HeartBeateModel::OnPbUp() const {
    return std::make_unique<zezedu::client::v2::dto::HeartbeatRequest>();
}

zezedu::client::v2::dto::HeartbeatResponse HeartBeateModel::OnHeartBeateModel(
    const VImMsgPtr& message, const VImMsgPostBack& postBack, bool* ok) {
    zezedu::client::v2::dto::HeartbeatResponse pong;
    // A null message leaves this value in place, so ok becomes false and the returned pong is
    // empty.
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    if (message) {
        auto envelope = ParsePb(pong, *message, code, msg);
        if (!envelope) pong.Clear();
        // Posted for an unreadable pong too.
        ImMsgPostBackSuccess(*message, postBack);
    }
    if (ok) *ok = code == CsdkChatCode::CODE_SUCCEED;
    return pong;
}

}  // namespace vorn::chat
