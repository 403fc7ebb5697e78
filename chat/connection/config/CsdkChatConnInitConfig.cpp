/*
 * Fills the connection record and guards the parts that change after construction. Getters copy
 * under the lock, so a returned string stays valid when another thread replaces the original.
 */
#include "chat/connection/config/CsdkChatConnInitConfig.h"

namespace vorn::chat {

// Both tables read the member m_httpUrl, as the parameter is already moved from; it must stay
// declared before them.
CsdkChatConnInitConfig::CsdkChatConnInitConfig(std::string httpUrl, std::string productId,
                                               std::string productKey)
    : m_productId(std::move(productId)),
      m_productKey(std::move(productKey)),
      m_httpUrl(std::move(httpUrl)),
      m_httpPbApi(m_httpUrl),
      m_httpPbApiV3(m_httpUrl) {}

std::string CsdkChatConnInitConfig::FirstTcpServerDomain() const {
    MutexLock lock(m_mutex);
    return m_firstTcpServerDomain;
}

// Domain, port and URL are set separately and none is derived from another, so a reader may see a
// mix of old and new.
void CsdkChatConnInitConfig::SetFirstTcpServerDomain(std::string domain) {
    MutexLock lock(m_mutex);
    m_firstTcpServerDomain = std::move(domain);
}

int32_t CsdkChatConnInitConfig::FirstTcpServerPort() const {
    MutexLock lock(m_mutex);
    return m_firstTcpServerPort;
}

void CsdkChatConnInitConfig::SetFirstTcpServerPort(int32_t port) {
    MutexLock lock(m_mutex);
    m_firstTcpServerPort = port;
}

std::string CsdkChatConnInitConfig::FirstTcpServerUrl() const {
    MutexLock lock(m_mutex);
    return m_firstTcpServerUrl;
}

void CsdkChatConnInitConfig::SetFirstTcpServerUrl(std::string url) {
    MutexLock lock(m_mutex);
    m_firstTcpServerUrl = std::move(url);
}

std::string CsdkChatConnInitConfig::Token() const {
    MutexLock lock(m_mutex);
    return m_token;
}

void CsdkChatConnInitConfig::RefreshToken(std::string token) {
    MutexLock lock(m_mutex);
    m_token = std::move(token);
}

void CsdkChatConnInitConfig::ClearToken() {
    {
        MutexLock lock(m_mutex);
        m_token.clear();
    }
    // The atomic flag needs no lock, but a reader can briefly see an empty token with the flag
    // still set.
    m_isPassAuth = false;
}

}  // namespace vorn::chat
