#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/settings/CsdkUserMappingMrg.h"

namespace vorn::chat {

class CsdkChatConnApiUtil;
class CsdkChatConnAuthMrg;
class CsdkChatConnInitConfig;
class CsdkChatConnTickWrapper;
class CsdkChatUserMrg;
class CsdkChatConversationMrg;
class CsdkMessageMrg;
class CsdkSecurityMrg;
class CsdkChatGroupMrg;
class CsdkRelationshipMrg;

// The managers the connection service makes at each successful initialisation, in the order
// they are made, each given the configuration and the HTTP API layer of that initialisation
// and the managers it relies on. One set is shared whole: a reader keeps the set it took while a
// later initialisation makes the next one.
struct CsdkChatConnManagers {
    std::shared_ptr<CsdkUserMappingMrg> csdkUserMappingMrg;
    // The timer front of the realtime connection; its ticker is made on the main thread once
    // the set is in use.
    std::shared_ptr<CsdkChatConnTickWrapper> csdkChatConnTickWrapper;
    std::shared_ptr<CsdkChatConnAuthMrg> csdkChatConnAuthMrg;
    std::shared_ptr<CsdkChatUserMrg> csdkChatUserMrg;
    std::shared_ptr<CsdkChatConversationMrg> csdkChatConversationMrg;
    std::shared_ptr<CsdkMessageMrg> csdkMessageMrg;
    std::shared_ptr<CsdkSecurityMrg> csdkSecurityMrg;
    std::shared_ptr<CsdkChatGroupMrg> csdkChatGroupMrg;
    std::shared_ptr<CsdkRelationshipMrg> csdkRelationshipMrg;

    // The group and relationship managers send their socket requests as the realtime side's
    // operation models.
    static std::shared_ptr<const CsdkChatConnManagers> Create(
        const std::shared_ptr<CsdkChatConnInitConfig>& config,
        const std::shared_ptr<CsdkChatConnApiUtil>& api);

    // What logging reads of the authentication manager.
    bool HasAuthMrg() const { return csdkChatConnAuthMrg != nullptr; }
    std::optional<std::string> RoleId() const;
};

}  // namespace vorn::chat
