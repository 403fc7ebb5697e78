/*
 * Builds the text forms of the init, login and authorisation records, with a fixed mask where the
 * product key, code or token would stand.
 */
#include "chat/foundation/entities/CsdkChatConnInitArgs.h"

#include "runtime/encoding/SecretMask.h"

namespace vorn::chat {

namespace {

// The stand-in for a secret in every text form, the same as in the logs.
const std::string kMasked(runtime::SecretMask::kMask);

}  // namespace

std::string CsdkChatConnInitArgs::ToString() const {
    return "productId:" + ProductId + " | productKey:" + kMasked + " | httpUrl:" + m_httpUrl +
           " | serverUrl:" + m_serverUrl;
}

std::string CsdkChatConnAuthArgs::RoleName() const {
    // The fallback is made on each call and never stored: role id "42" reads "RoleID: 42" until
    // SetRoleName receives a non-empty name.
    return m_roleName.empty() ? "RoleID: " + m_roleId : m_roleName;
}

void CsdkChatConnAuthArgs::SetRoleName(const std::string& name) {
    if (!name.empty()) m_roleName = name;
}

std::string CsdkChatConnAuthArgs::ToString() const {
    // Token is left out here altogether, so the text does not show whether one is set.
    return "roleid:" + m_roleId + " | serverId:" + m_serverId;
}

std::string CsdkChatConnAuthTokenArgs::ToString() const {
    return "_authcode:" + kMasked + " | serverId:" + m_serverId;
}

std::string CsdkChatAuthorization::ToString() const {
    return "productId:" + m_productId + " | serverId:" + m_serverId + " | uid:" + m_uid +
           " | token:" + kMasked;
}

}  // namespace vorn::chat
