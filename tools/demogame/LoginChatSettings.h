#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn::tools {

// What the demo game's login scene needs to chat: the chat service and product, the player's
// role, and the role it greets. The host app sets it before the login scene opens (a real
// client builds the service address in and asks its game servers for the role); the product
// key is a setting of the host, never part of the code package. Without settings the login
// scene runs without chat. Any thread (one lock); the scene takes a copy.
struct LoginChatSettings {
    std::string httpHost;
    std::string productId;
    std::string productKey;
    std::string serverId;
    std::string roleId;
    std::string roleName;
    // The role the scene opens a conversation with and sends the greetings to; empty: it only
    // listens.
    std::string peerRoleId;
    std::vector<std::string> greetings;

    static void Set(std::optional<LoginChatSettings> settings);
    static std::optional<LoginChatSettings> Current();
};

}  // namespace vorn::tools
