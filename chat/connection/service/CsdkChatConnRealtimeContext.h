#pragma once

#include <memory>

#include "chat/connection/realtime/CsdkRealtimeContext.h"

namespace vorn::chat {

class CsdkChatConnAuthMrg;
class CsdkChatConnInitConfig;
class CsdkChatConnService;

// The realtime connection's view of the connection service: the configuration of the
// current initialisation (realtime node, product id and key, token, realtime-login flag,
// debug switch), the compression switch of the product configuration, the tick wrapper of
// the current manager set, and the signed-in identity. Before the service has a
// configuration it answers empty values and drops what it is told. Any thread.
class CsdkChatConnRealtimeContext final : public CsdkRealtimeContext {
public:
    explicit CsdkChatConnRealtimeContext(std::weak_ptr<const CsdkChatConnService> service);

    std::string FirstTcpServerDomain() const override;
    int32_t FirstTcpServerPort() const override;
    std::string FirstTcpServerUrl() const override;
    std::string ProductId() const override;
    std::string Token() const override;
    bool IsPassAuth() const override;
    void PassAuth() override;
    void RefusedAuth() override;
    void ClearToken() override;
    bool IsSendDebug() const override;
    bool UseGZip() const override;
    std::optional<std::vector<uint8_t>> EncryptBody(std::string_view json) const override;

    // The identity of the signed-in role, as the authentication manager of the current
    // manager set holds it; empty before the service has managers.
    std::string AuthProductId() const override;
    std::string AuthServerId() const override;
    std::string AuthRoleId() const override;
    std::string FriendshipVersion() const override;

    void PressureAdd() override;
    // The group manager of the current set enters the group (numbered by its counter).
    void GroupIntoById(const std::string& customId, const std::string& groupType,
                       const std::string& groupName) override;

private:
    std::shared_ptr<CsdkChatConnInitConfig> Config() const;
    std::shared_ptr<CsdkChatConnAuthMrg> Auth() const;

    const std::weak_ptr<const CsdkChatConnService> service_;
};

}  // namespace vorn::chat
