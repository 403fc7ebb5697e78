#pragma once

#include <functional>
#include <memory>

#include "chat/data/parts/ICsdkChatMessageSender.h"
#include "chat/data/parts/ICsdkChatMsgHistory.h"
#include "chat/data/parts/ICsdkDataChatRoom.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/parts/ICsdkMsgObserveMrg.h"
#include "chat/data/parts/ICsdkSenderFilter.h"
#include "chat/data/ports/ICsdkDataConnection.h"

namespace vorn::chat {

// How the data-service hub makes its parts. The connection reaches the connection service's
// managers; the chat-room service and the received-message dispatch are made when the hub is
// first reached, the history and the sender when it starts; the sender filter is asked at each
// use. A part without a maker is absent: what would use it is skipped (logged), and operations
// that answer a callback answer CODE_ERROR with the part's name.
struct CsdkDataServiceParts {
    // The hub as its parts see it.
    using Hub = std::weak_ptr<ICsdkDataContext>;

    std::function<std::shared_ptr<ICsdkDataConnection>()> connection;
    std::function<std::shared_ptr<ICsdkDataChatRoom>(Hub)> chatRoom;
    std::function<std::shared_ptr<ICsdkMsgObserveMrg>(Hub)> msgObserver;
    std::function<std::shared_ptr<ICsdkChatMsgHistory>(Hub)> history;
    // The flag is the resend setting as the hub starts.
    std::function<std::shared_ptr<ICsdkChatMessageSender>(Hub, bool resend)> sender;
    std::function<std::shared_ptr<ICsdkSenderFilter>()> senderFilter;

    // The system's own parts.
    static CsdkDataServiceParts Defaults();
};

}  // namespace vorn::chat
