#include "chat/connection/service/CsdkChatConnManagers.h"

namespace vorn::chat {

std::shared_ptr<const CsdkChatConnManagers> CsdkChatConnManagers::Create(const std::string&) {
    auto managers = std::make_shared<CsdkChatConnManagers>();
    managers->csdkUserMappingMrg = std::make_shared<CsdkUserMappingMrg>();
    return managers;
}

}  // namespace vorn::chat
