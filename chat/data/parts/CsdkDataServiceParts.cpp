#include "chat/data/parts/CsdkDataServiceParts.h"

#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/chatroom/CsdkDataChatRoom.h"
#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/ports/CsdkDataConnectionLive.h"
#include "chat/data/send/CsdkChatMessageSender.h"

namespace vorn::chat {

CsdkDataServiceParts CsdkDataServiceParts::Defaults() {
    CsdkDataServiceParts parts;
    parts.connection = [] { return std::make_shared<CsdkDataConnectionLive>(); };
    parts.chatRoom = [](Hub hub) { return std::make_shared<CsdkDataChatRoom>(hub); };
    parts.msgObserver = [](Hub hub) { return std::make_shared<CsdkDataMsgObserveMrg>(hub); };
    parts.history = [](Hub hub) { return std::make_shared<CsdkChatMsgHistory>(hub); };
    parts.sender = [](Hub hub, bool resend) {
        return std::make_shared<CsdkChatMessageSender>(hub, resend);
    };
    parts.senderFilter = [] { return CsdkAntispamDataService::Instance(); };
    return parts;
}

}  // namespace vorn::chat
