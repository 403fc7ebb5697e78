#include "chat/data/parts/CsdkDataServiceParts.h"

#include "chat/data/ports/CsdkDataConnectionLive.h"

namespace vorn::chat {

CsdkDataServiceParts CsdkDataServiceParts::Defaults() {
    CsdkDataServiceParts parts;
    parts.connection = [] { return std::make_shared<CsdkDataConnectionLive>(); };
    return parts;
}

}  // namespace vorn::chat
