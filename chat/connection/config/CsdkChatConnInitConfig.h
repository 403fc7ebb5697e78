#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "chat/connection/api/CsdkChatHttpPbApi.h"
#include "chat/connection/api/CsdkChatHttpPbApiV3.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChatHttpApi;

// The connection layer's one configuration record: the service address, the product's id
// and key, both endpoint tables, the realtime server's address, the signed-in user's API
// token and the realtime login flag. The connection service makes one per initialisation and
// hands it out by shared pointer. Any thread: the identity and the tables never change; the
// realtime address and the token sit behind the record's lock and are copied out; the flags
// are atomic.
class CsdkChatConnInitConfig {
public:
    CsdkChatConnInitConfig(std::string httpUrl, std::string productId, std::string productKey);
    CsdkChatConnInitConfig(const CsdkChatConnInitConfig&) = delete;
    CsdkChatConnInitConfig& operator=(const CsdkChatConnInitConfig&) = delete;

    bool IsSendDebug() const { return m_isSendDebug.load(); }
    void SetIsSendDebug(bool debug) { m_isSendDebug = debug; }

    const std::string& ProductId() const { return m_productId; }
    // Secret: signs requests and is the AES key of encrypted bodies.
    const std::string& ProductKey() const { return m_productKey; }
    const std::string& HttpUrl() const { return m_httpUrl; }
    // The JSON table is never made.
    const CsdkChatHttpApi* HttpApi() const { return nullptr; }
    const CsdkChatHttpPbApi& httpPbApi() const { return m_httpPbApi; }
    const CsdkChatHttpPbApiV3& httpPbApiV3() const { return m_httpPbApiV3; }

    std::string FirstTcpServerDomain() const;
    void SetFirstTcpServerDomain(std::string domain);
    int32_t FirstTcpServerPort() const;
    void SetFirstTcpServerPort(int32_t port);
    std::string FirstTcpServerUrl() const;
    void SetFirstTcpServerUrl(std::string url);

    // Secret: the API token of the signed-in user; empty before the first login.
    std::string Token() const;
    void RefreshToken(std::string token);
    // Empties the token and clears the realtime login flag.
    void ClearToken();

    bool IsPassAuth() const { return m_isPassAuth.load(); }
    void PassAuth() { m_isPassAuth = true; }
    void RefusedAuth() { m_isPassAuth = false; }

private:
    std::atomic<bool> m_isSendDebug{false};
    const std::string m_productId;
    const std::string m_productKey;
    const std::string m_httpUrl;
    const CsdkChatHttpPbApi m_httpPbApi;
    const CsdkChatHttpPbApiV3 m_httpPbApiV3;

    mutable Mutex m_mutex;
    std::string m_firstTcpServerDomain GUARDED_BY(m_mutex);
    int32_t m_firstTcpServerPort GUARDED_BY(m_mutex) = 0;
    std::string m_firstTcpServerUrl GUARDED_BY(m_mutex);
    std::string m_token GUARDED_BY(m_mutex);
    std::atomic<bool> m_isPassAuth{false};
};

}  // namespace vorn::chat
