#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vorn::chat {

// What logging reads of the chat connection service: whether it has initialised, and the
// role id of the current login. The connection layer registers its service here; without a
// registration the service counts as not initialised and without an authentication manager.
// Reads have no side effect and may come from any thread.
class CsdkChatConnServiceView {
public:
    virtual ~CsdkChatConnServiceView() = default;
    // True once the service's own initialisation completed; false again after uninit.
    virtual bool isInit() const = 0;
    // Whether the service has made its authentication manager yet.
    virtual bool hasAuthMrg() const = 0;
    // The role id of the current login; nothing before the first login (or without a manager).
    virtual std::optional<std::string> roleId() const = 0;

    // The registered service, or null. Any thread (one lock).
    static void Register(std::shared_ptr<const CsdkChatConnServiceView> service);
    static std::shared_ptr<const CsdkChatConnServiceView> Current();
};

}  // namespace vorn::chat
