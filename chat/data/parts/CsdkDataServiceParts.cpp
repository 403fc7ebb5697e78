#include "chat/data/parts/CsdkDataServiceParts.h"

#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/ports/CsdkDataConnectionLive.h"

namespace vorn::chat {

CsdkDataServiceParts CsdkDataServiceParts::Defaults() {
    CsdkDataServiceParts parts;
    parts.connection = [] { return std::make_shared<CsdkDataConnectionLive>(); };
    parts.msgObserver = [](Hub hub) { return std::make_shared<CsdkDataMsgObserveMrg>(hub); };
    parts.history = [](Hub hub) { return std::make_shared<CsdkChatMsgHistory>(hub); };
    return parts;
}

}  // namespace vorn::chat
