#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/settings/CsdkUserMappingMrg.h"

namespace vorn::chat {

class CsdkChatConnTickWrapper;

// The managers the connection service makes at each successful initialisation, in the order
// they are made. One set is shared whole: a reader keeps the set it took while a later
// initialisation makes the next one. The managers of users, relationships, groups,
// conversations, messages, security and authentication join this set as they are built.
struct CsdkChatConnManagers {
    std::shared_ptr<CsdkUserMappingMrg> csdkUserMappingMrg;
    // The timer front of the realtime connection; its ticker is made on the main thread once
    // the set is in use.
    std::shared_ptr<CsdkChatConnTickWrapper> csdkChatConnTickWrapper;

    static std::shared_ptr<const CsdkChatConnManagers> Create(const std::string& productId);

    // What logging reads of the authentication manager; none until it exists.
    bool HasAuthMrg() const { return false; }
    std::optional<std::string> RoleId() const { return std::nullopt; }
};

}  // namespace vorn::chat
