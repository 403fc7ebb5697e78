#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Arguments of the connection service's init.
class CsdkChatConnInitArgs {
public:
    CsdkChatConnInitArgs(std::string productId, std::string productKey)
        : ProductId(std::move(productId)), ProductKey(std::move(productKey)) {}

    std::string ProductId;
    // Secret: signs requests; never in a text form or a log line.
    std::string ProductKey;

    // The realtime address when one is given.
    const std::string& ServerUrl() const { return m_serverUrl; }
    void SetServerUrl(std::string url) { m_serverUrl = std::move(url); }
    // The chat service's HTTP address.
    const std::string& HttpUrl() const { return m_httpUrl; }
    void SetHttpUrl(std::string url) { m_httpUrl = std::move(url); }

    // The product key is masked.
    std::string ToString() const;

private:
    std::string m_serverUrl;
    std::string m_httpUrl;
};

// Login by role.
class CsdkChatConnAuthArgs {
public:
    CsdkChatConnAuthArgs(std::string serverId, std::string roleId)
        : m_roleId(std::move(roleId)), m_serverId(std::move(serverId)) {}

    const std::string& RoleId() const { return m_roleId; }
    const std::string& ServerId() const { return m_serverId; }
    // Secret: the login token once known; never in the text form.
    std::string Token;
    // The stored name, or "RoleID: " + roleId while none is stored.
    std::string RoleName() const;
    // A null or empty name is ignored.
    void SetRoleName(const std::string& name);
    int32_t FriendshipVersion = 0;
    std::string AvatarUrl;
    CsdkMap<std::string> Extra;

    // "roleid:" roleId " | serverId:" serverId.
    std::string ToString() const;

private:
    std::string m_roleId;
    std::string m_serverId;
    std::string m_roleName;
};

// Login by authorisation code.
class CsdkChatConnAuthTokenArgs {
public:
    CsdkChatConnAuthTokenArgs(std::string serverId, std::string authcode)
        : m_authCode(std::move(authcode)), m_serverId(std::move(serverId)) {}

    // Secret: never in the text form.
    const std::string& AuthCode() const { return m_authCode; }
    const std::string& ServerId() const { return m_serverId; }
    std::string Token;
    int32_t FriendshipVersion = 0;
    std::string AvatarUrl;
    CsdkMap<std::string> Extra;

    // "_authcode:" and a mask in place of the code, then " | serverId:" serverId.
    std::string ToString() const;

private:
    std::string m_authCode;
    std::string m_serverId;
};

// The authorisation the connection service holds after a login.
class CsdkChatAuthorization {
public:
    CsdkChatAuthorization(std::string productId, std::string serverId, std::string uid,
                          std::string token)
        : m_productId(std::move(productId)),
          m_serverId(std::move(serverId)),
          m_uid(std::move(uid)),
          m_token(std::move(token)) {}

    const std::string& ProductId() const { return m_productId; }
    const std::string& ServerId() const { return m_serverId; }
    const std::string& Uid() const { return m_uid; }
    // Secret: never in the text form.
    const std::string& Token() const { return m_token; }

    std::string ToString() const;

private:
    std::string m_productId;
    std::string m_serverId;
    std::string m_uid;
    std::string m_token;
};

// A role reference with an extra object.
class CsdkBaseArgs {
public:
    CsdkBaseArgs(std::string m_Rold, std::string m_ServerId)
        : Rold(std::move(m_Rold)), ServerId(std::move(m_ServerId)) {}

    // The role id.
    std::string Rold;
    std::string ServerId;
    CsdkObject extra;
};

}  // namespace vorn::chat
