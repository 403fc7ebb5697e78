/*
 * Gives the realtime connection read and write access to the service's current state, walking from
 * a weak service pointer to the configuration, settings or manager set anew on each call. Config()
 * and Auth() do that walk for the methods that need those two objects, and the rest repeat it
 * inline. Nothing is cached, so after another init the next call reaches the new objects, and two
 * calls in a row may see different ones. A missing link gives an empty string, zero, false or
 * nullopt.
 */
#include "chat/connection/service/CsdkChatConnRealtimeContext.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/crypto/CsdkChatConnEncrypt.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

namespace vorn::chat {

// Weak because the service owns the connect manager that receives this context. A strong pointer
// could let the service keep itself alive through its own member.
CsdkChatConnRealtimeContext::CsdkChatConnRealtimeContext(
    std::weak_ptr<const CsdkChatConnService> service)
    : service_(std::move(service)) {}

std::shared_ptr<CsdkChatConnInitConfig> CsdkChatConnRealtimeContext::Config() const {
    // The lock keeps the service alive for this call, and the returned shared pointer keeps the
    // configuration alive after it.
    auto service = service_.lock();
    return service ? service->InnerConfig() : nullptr;
}

std::string CsdkChatConnRealtimeContext::FirstTcpServerDomain() const {
    auto config = Config();
    return config ? config->FirstTcpServerDomain() : std::string();
}

int32_t CsdkChatConnRealtimeContext::FirstTcpServerPort() const {
    auto config = Config();
    // Zero cannot be a port from an accepted node, since RealtimeNodeProblem admits 1 to 65535.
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

// The result is written into the shared configuration object. A later init builds a new object, so
// it does not inherit this state.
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
    // The settings appear with the first accepted product configuration, so until then this
    // answers false even though Config() may already return an object.
    auto settings = service ? service->SettingConnMrg() : nullptr;
    return settings && settings->UseGZip();
}

std::optional<std::vector<uint8_t>> CsdkChatConnRealtimeContext::EncryptBody(
    std::string_view json) const {
    auto config = Config();
    // nullopt tells the caller that there was no key to encrypt with, which an empty body would
    // not.
    if (!config) return std::nullopt;
    return CsdkChatConnEncrypt::AesEncryptBody(json, config->ProductKey());
}

std::shared_ptr<CsdkChatConnAuthMrg> CsdkChatConnRealtimeContext::Auth() const {
    auto service = service_.lock();
    // The local copy keeps the manager set alive while its member is read, even if an init
    // replaces the set meanwhile.
    auto managers = service ? service->Managers() : nullptr;
    return managers ? managers->csdkChatConnAuthMrg : nullptr;
}

std::string CsdkChatConnRealtimeContext::AuthProductId() const {
    auto auth = Auth();
    return auth ? auth->ProductId() : std::string();
}

std::string CsdkChatConnRealtimeContext::AuthServerId() const {
    auto auth = Auth();
    return auth ? auth->ServerId() : std::string();
}

std::string CsdkChatConnRealtimeContext::AuthRoleId() const {
    auto auth = Auth();
    return auth ? auth->RoleId() : std::string();
}

std::string CsdkChatConnRealtimeContext::FriendshipVersion() const {
    auto auth = Auth();
    // Empty text means there is no authentication manager, while a version of 0 gives "0".
    return auth ? std::to_string(auth->FriendshipVersion()) : std::string();
}

void CsdkChatConnRealtimeContext::PressureAdd() {
    auto service = service_.lock();
    auto managers = service ? service->Managers() : nullptr;
    // The set and its tick wrapper are checked separately, as a set may exist without the wrapper.
    if (managers && managers->csdkChatConnTickWrapper)
        managers->csdkChatConnTickWrapper->PressureAdd();
}

void CsdkChatConnRealtimeContext::GroupIntoById(const std::string& customId,
                                                const std::string& groupType,
                                                const std::string& groupName) {
    auto service = service_.lock();
    auto managers = service ? service->Managers() : nullptr;
    if (managers && managers->csdkChatGroupMrg)
        managers->csdkChatGroupMrg->GroupIntoById(customId, groupType, groupName);
}

}  // namespace vorn::chat
