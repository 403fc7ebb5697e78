#pragma once

#include <memory>

#include "chat/connection/socket/VImOrdinaryMsg.h"
#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

// The heartbeat: op 2 with an empty body, answered on op 3. It has no reply handler of its
// own: the sender registers one under the key of reply op 3 and the ping's sequence number.
class HeartBeateModel : public VImOrdinaryMsg {
public:
    HeartBeateModel();

    int32_t OpCode() const override { return 2; }
    int32_t RepCode() const override { return 3; }
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override;

    // Reads a pong and posts back Success. The time stays 0 unless the reply's code is 2000;
    // ok tells whether it was.
    zezedu::client::v2::dto::HeartbeatResponse OnHeartBeateModel(const VImMsgPtr& message,
                                                                 const VImMsgPostBack& postBack,
                                                                 bool* ok = nullptr);
};

}  // namespace vorn::chat
