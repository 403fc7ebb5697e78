/*
 * Builds the connection service's set of managers in dependency order and answers the role id from
 * it. Create makes the user mapping and authentication managers before those that take them, and
 * passes the same instances on, so the set works on shared state. The result points to a const
 * struct: its members cannot be replaced, though the managers they point to can still change.
 */
#include "chat/connection/service/CsdkChatConnManagers.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatConversationMrg.h"
#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/managers/CsdkMessageMrg.h"
#include "chat/connection/managers/CsdkRelationshipMrg.h"
#include "chat/connection/managers/CsdkSecurityMrg.h"
#include "chat/connection/managers/CsdkSocketOpSender.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

namespace vorn::chat {

// config must not be null, as it is read at once. The set is reachable only through the local
// pointer until the return, so an exception from a constructor releases what was already made and
// no partial set gets out.
std::shared_ptr<const CsdkChatConnManagers> CsdkChatConnManagers::Create(
    const std::shared_ptr<CsdkChatConnInitConfig>& config,
    const std::shared_ptr<CsdkChatConnApiUtil>& api) {
    const std::string& productId = config->ProductId();
    // One sender serves both the group and the relationship managers; it is not a member of the
    // set and lives on through whatever they keep.
    auto socket = std::make_shared<CsdkSocketOpSender>();
    auto managers = std::make_shared<CsdkChatConnManagers>();
    managers->csdkUserMappingMrg = std::make_shared<CsdkUserMappingMrg>();
    managers->csdkChatConnAuthMrg = std::make_shared<CsdkChatConnAuthMrg>(productId, config, api);
    managers->csdkChatUserMrg =
        std::make_shared<CsdkChatUserMrg>(productId, config, api, managers->csdkUserMappingMrg);
    managers->csdkChatConversationMrg = std::make_shared<CsdkChatConversationMrg>(config, api);
    managers->csdkMessageMrg = std::make_shared<CsdkMessageMrg>(config, api);
    managers->csdkSecurityMrg = std::make_shared<CsdkSecurityMrg>(config, api);
    managers->csdkChatGroupMrg = std::make_shared<CsdkChatGroupMrg>(
        productId, config, api, managers->csdkChatConnAuthMrg, socket);
    // Made after the authentication, user and mapping managers because it takes all of them; moved
    // above any of them, it would be handed a null pointer.
    managers->csdkRelationshipMrg = std::make_shared<CsdkRelationshipMrg>(
        productId, config, api, managers->csdkChatConnAuthMrg, managers->csdkChatUserMrg,
        managers->csdkUserMappingMrg, socket);
    managers->csdkChatConnTickWrapper = std::make_shared<CsdkChatConnTickWrapper>(false, productId);
    return managers;
}

// Gives nothing when the set has no authentication manager, as in a default-constructed one, so
// logging can ask at any time.
std::optional<std::string> CsdkChatConnManagers::RoleId() const {
    if (!csdkChatConnAuthMrg) return std::nullopt;
    return csdkChatConnAuthMrg->RoleId();
}

}  // namespace vorn::chat
