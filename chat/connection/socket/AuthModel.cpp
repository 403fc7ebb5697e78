/*
 * Builds the socket login request and turns its reply into the connection's login state. The
 * request goes out through OpModel's Send, and the reply comes back to OnAuthModel through the
 * handler bound here. The envelope's code decides between setting the passed-auth flag and
 * clearing the token on the current host, and one connection event reports the outcome.
 */
#include "chat/connection/socket/AuthModel.h"

#include "chat/foundation/events/VCEventCenter.h"
#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

AuthModel::AuthModel(std::string productId_, std::string serverId_, std::string token_,
                     std::string friendshipVersion_)
    : productId(std::move(productId_)),
      serverId(std::move(serverId_)),
      token(std::move(token_)),
      friendshipVersion(std::move(friendshipVersion_)) {}

VImMsgHandler AuthModel::OnVImMsg() {
    return BindReply(&AuthModel::OnAuthModel);
}

std::unique_ptr<google::protobuf::Message> AuthModel::OnPbUp() const {
    auto request = std::make_unique<zezedu::client::v2::dto::AuthRequest>();
    request->set_productid(productId);
    request->set_serverid(serverId);
    request->set_token(token);
    auto host = CsdkSocketModelHost::Current();
    if (host && host->UseGZip())
        (*request->mutable_option())[zezedu::client::v2::dto::AuthRequest::Compress] = "gzip";
    return request;
}

void AuthModel::OnAuthModel(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    zezedu::client::v2::dto::AuthResponse reply;
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    auto envelope = ParsePb(reply, *message, code, msg);
    // Posted before the outcome is looked at, so the handler leaves the table even when the reply
    // was unreadable or refused.
    ImMsgPostBackSuccess(*message, postBack);

    auto host = CsdkSocketModelHost::Current();
    auto bus = VCEventCenter::Instance();
    const int32_t seq = message->Seq();
    if (!envelope) {
        // A reply that cannot be read says nothing about the token: a receive error, so the
        // session reconnects instead of signing out.
        bus->Send(VCEventKeys::RealtimeConnHandler, code, seq, msg);
        return;
    }
    if (code == CsdkChatCode::CODE_SUCCEED) {
        // Set before the event, so a listener that sends a request at once gets past the login
        // check in Send.
        if (host) host->SetPassAuth(true);
        bus->Send(VCEventKeys::RealtimeConnHandler, CsdkChatCode::CODE_SUCCEED, seq, "pass auth");
        return;
    }
    // A readable reply with a code other than success lands here; only no-access keeps its own
    // code and the server's text.
    if (host) host->ClearToken();
    if (code == CsdkChatCode::CODE_NONE_ACCESS) {
        bus->Send(VCEventKeys::RealtimeConnHandler, code, seq, envelope->msg());
    } else {
        bus->Send(VCEventKeys::RealtimeConnHandler, CsdkChatCode::CODE_AUTH_NOT_PASS, seq,
                  "not pass auth");
    }
}

}  // namespace vorn::chat
