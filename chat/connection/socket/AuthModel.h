#pragma once

#include <string>

#include "chat/connection/socket/BizModel.h"

namespace vorn::chat {

// The socket login (op 7, reply 8), sent before the login has passed. Its reply sets or
// clears the passed-auth flag and is told on "VCE.RealtimeConnHandler" (code, seq, text).
// The token is never written to a log.
class AuthModel : public BizModel {
public:
    AuthModel(std::string productId, std::string serverId, std::string token,
              std::string friendshipVersion);

    int32_t OpCode() const override { return 7; }
    int32_t RepCode() const override { return 8; }
    bool IsNoAuthOp() const override { return true; }
    VImMsgHandler OnVImMsg() override;
    // AuthRequest {productId, serverId, token}, and option 0 -> "gzip" while compression is
    // on. The friendship version is not sent.
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override;

    void OnAuthModel(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    std::string productId;
    std::string serverId;
    std::string token;
    std::string friendshipVersion;
};

}  // namespace vorn::chat
