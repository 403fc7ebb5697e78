#include "chat/connection/service/CsdkChatConnManagers.h"

#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

namespace vorn::chat {

std::shared_ptr<const CsdkChatConnManagers> CsdkChatConnManagers::Create(
    const std::string& productId) {
    auto managers = std::make_shared<CsdkChatConnManagers>();
    managers->csdkUserMappingMrg = std::make_shared<CsdkUserMappingMrg>();
    managers->csdkChatConnTickWrapper = std::make_shared<CsdkChatConnTickWrapper>(false, productId);
    return managers;
}

}  // namespace vorn::chat
