#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::chat {

// What the realtime connection reads and writes of the rest of the connection layer: the
// connection configuration (the realtime node, the product id of the frame header, the API
// token, the realtime-login flag, the debug and compression switches), the body encryption
// of the JSON socket requests, the signed-in identity of the authentication manager, the
// tick wrapper's pressure count and the group manager's room join. The connection service
// provides the one in use. Any thread: implementations read and write their state safely.
class CsdkRealtimeContext {
public:
    virtual ~CsdkRealtimeContext() = default;

    virtual std::string FirstTcpServerDomain() const = 0;
    virtual int32_t FirstTcpServerPort() const = 0;
    virtual std::string FirstTcpServerUrl() const = 0;
    // The configuration's product id, written into every frame header.
    virtual std::string ProductId() const = 0;
    // Secret: the realtime login's token.
    virtual std::string Token() const = 0;
    virtual bool IsPassAuth() const = 0;
    virtual void PassAuth() = 0;
    virtual void RefusedAuth() = 0;
    // Empties the token and clears the realtime-login flag.
    virtual void ClearToken() = 0;
    virtual bool IsSendDebug() const = 0;
    virtual bool UseGZip() const = 0;
    // A JSON request body encrypted with the product key; none when the key cannot encrypt.
    virtual std::optional<std::vector<uint8_t>> EncryptBody(std::string_view json) const = 0;

    // The authentication manager's identity of the signed-in role.
    virtual std::string AuthProductId() const = 0;
    virtual std::string AuthServerId() const = 0;
    virtual std::string AuthRoleId() const = 0;
    virtual std::string FriendshipVersion() const = 0;

    // One more dispatched frame for the pressure watch.
    virtual void PressureAdd() = 0;
    // Joins the room of a group another user put the signed-in role into.
    virtual void GroupIntoById(const std::string& customId, const std::string& groupType,
                               const std::string& groupName) = 0;
};

}  // namespace vorn::chat
