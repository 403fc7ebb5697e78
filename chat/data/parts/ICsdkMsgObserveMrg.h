#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "client/v2/dto/message/model/message_model.pb.h"

namespace vorn::chat {

// What the hub hands to the data layer's received-message dispatch (made when the hub is first
// reached, kept until the hub is dropped).
class ICsdkMsgObserveMrg {
public:
    using SessionList = std::vector<std::shared_ptr<CsdkMessageSessionItem>>;

    virtual ~ICsdkMsgObserveMrg() = default;

    // A pushed message package, on the socket thread that received it.
    virtual void OnMsgObserverRt(CsdkChatCode code,
                                 const zezedu::client::v2::dto::message::model::MessagePackage& pkg,
                                 const std::string& text) = 0;
    // The loaded session list (the offline catch-up), on the main thread.
    virtual void CheckSessionList(SessionList sessions) = 0;
};

}  // namespace vorn::chat
