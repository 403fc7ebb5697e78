#include "chat/connection/service/CsdkChatConnRealtimeContext.h"

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/crypto/CsdkChatConnEncrypt.h"
#include "chat/connection/models/IntoGroup.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

namespace vorn::chat {

CsdkChatConnRealtimeContext::CsdkChatConnRealtimeContext(
    std::weak_ptr<const CsdkChatConnService> service)
    : service_(std::move(service)) {}

std::shared_ptr<CsdkChatConnInitConfig> CsdkChatConnRealtimeContext::Config() const {
    auto service = service_.lock();
    return service ? service->InnerConfig() : nullptr;
}

std::string CsdkChatConnRealtimeContext::FirstTcpServerDomain() const {
    auto config = Config();
    return config ? config->FirstTcpServerDomain() : std::string();
}

int32_t CsdkChatConnRealtimeContext::FirstTcpServerPort() const {
    auto config = Config();
    return config ? config->FirstTcpServerPort() : 0;
}

std::string CsdkChatConnRealtimeContext::FirstTcpServerUrl() const {
    auto config = Config();
    return config ? config->FirstTcpServerUrl() : std::string();
}

std::string CsdkChatConnRealtimeContext::ProductId() const {
    auto config = Config();
    return config ? config->ProductId() : std::string();
}

std::string CsdkChatConnRealtimeContext::Token() const {
    auto config = Config();
    return config ? config->Token() : std::string();
}

bool CsdkChatConnRealtimeContext::IsPassAuth() const {
    auto config = Config();
    return config && config->IsPassAuth();
}

void CsdkChatConnRealtimeContext::PassAuth() {
    if (auto config = Config()) config->PassAuth();
}

void CsdkChatConnRealtimeContext::RefusedAuth() {
    if (auto config = Config()) config->RefusedAuth();
}

void CsdkChatConnRealtimeContext::ClearToken() {
    if (auto config = Config()) config->ClearToken();
}

bool CsdkChatConnRealtimeContext::IsSendDebug() const {
    auto config = Config();
    return config && config->IsSendDebug();
}

bool CsdkChatConnRealtimeContext::UseGZip() const {
    auto service = service_.lock();
    auto settings = service ? service->SettingConnMrg() : nullptr;
    return settings && settings->UseGZip();
}

std::optional<std::vector<uint8_t>> CsdkChatConnRealtimeContext::EncryptBody(
    std::string_view json) const {
    auto config = Config();
    if (!config) return std::nullopt;
    return CsdkChatConnEncrypt::AesEncryptBody(json, config->ProductKey());
}

std::string CsdkChatConnRealtimeContext::AuthProductId() const {
    return ProductId();
}

std::string CsdkChatConnRealtimeContext::AuthServerId() const {
    return CsdkChatConnApiUtil::CurrentServerId();
}

std::string CsdkChatConnRealtimeContext::AuthRoleId() const {
    auto service = service_.lock();
    return service ? service->roleId().value_or(std::string()) : std::string();
}

std::string CsdkChatConnRealtimeContext::FriendshipVersion() const {
    return {};
}

void CsdkChatConnRealtimeContext::PressureAdd() {
    auto service = service_.lock();
    auto managers = service ? service->Managers() : nullptr;
    if (managers && managers->csdkChatConnTickWrapper)
        managers->csdkChatConnTickWrapper->PressureAdd();
}

void CsdkChatConnRealtimeContext::GroupIntoById(const std::string& customId,
                                                const std::string& groupType,
                                                const std::string& groupName) {
    auto join = std::make_shared<IntoGroup>(customId, groupType);
    join->groupName = groupName;
    join->Send(++groupJoinSeq_);
}

}  // namespace vorn::chat
