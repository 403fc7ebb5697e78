#pragma once

#include <memory>
#include <string>

#include "chat/data/parts/ICsdkChatMessageSender.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "client/v2/dto/message/message_dto.pb.h"

namespace vorn::chat {

// Sends built messages to the chat service ("/message/send"), records the session's last send
// time on success, and stores local system messages that never leave the device. There is no
// resend: a failed send is reported once and the message is left as it was.
//
// Threads: Send on the caller's thread, its reply and callback where the HTTP client delivers
// them; the system-message callback is queued to the main thread. No state of its own.
class CsdkChatMessageSender final : public ICsdkChatMessageSender,
                                    public std::enable_shared_from_this<CsdkChatMessageSender> {
public:
    using SendRequest = zezedu::client::v2::dto::message::MessageSendRequest;

    CsdkChatMessageSender(std::weak_ptr<ICsdkDataContext> hub, bool resend);

    void Send(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall callback,
              bool resend) override;
    void SendSystemMessage(std::shared_ptr<CsdkMessage> message,
                           LocalMessageCall callback) override;
    // The send time (Unix seconds) under "{sessionType}:{targetId}".
    void MarkSendSuccess(const SendRequest& request);
    void Dispose() {}

private:
    std::shared_ptr<ICsdkDataContext> Hub() const { return m_hub.lock(); }

    const std::weak_ptr<ICsdkDataContext> m_hub;
    const bool _resend;  // kept as set; a failed send is never repeated
};

}  // namespace vorn::chat
