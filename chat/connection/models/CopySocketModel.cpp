/*
 * Supplies an empty protobuf heartbeat as the request body and consumes its reply without telling
 * anyone.
 */
#include "chat/connection/models/CopySocketModel.h"

#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

std::unique_ptr<google::protobuf::Message> CopySocketModel::OnPbUp() const {
    return std::make_unique<zezedu::client::v2::dto::HeartbeatRequest>();
}

void CopySocketModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    zezedu::client::v2::dto::HeartbeatResponse reply;
    ParsePbDebug(reply, message, postBack);
    // The result is not needed: this marks the request answered, so a later OnSendFailed returns
    // early.
    TakeAnswer();
    ImMsgPostBackSuccess(*message, postBack);
}

}  // namespace vorn::chat
