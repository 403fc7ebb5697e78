#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChatConnApiUtil;
class CsdkChatConnInitConfig;

// Signs a game role in to the chat service over HTTP and keeps the outcome: the chat user id
// and the API token that later requests and the realtime login carry. Logins by role and by
// authorisation code, a re-login with the cached role request, a request for an authorisation
// code, sign-out and the local effect of a kick-off.
//
// Every call answers its own callback exactly once: argument errors at once on the caller's
// thread, replies on the main thread, the sign-out on the SDK worker. Threads: calls from any
// thread; the sign-in state sits behind one lock, the re-login flag is atomic, and callbacks
// run with no lock held.
class CsdkChatConnAuthMrg : public std::enable_shared_from_this<CsdkChatConnAuthMrg> {
public:
    using ProfilePtr = std::shared_ptr<CsdkChatUserProfile>;
    using OnLogin = std::function<void(CsdkChatCode, std::string, ProfilePtr)>;
    using OnRequestAuthCode =
        std::function<void(CsdkChatCode, std::string, std::string authCode, std::string uid)>;
    using OnReLogin = std::function<void(CsdkChatCode, std::string)>;
    using OnLogout = std::function<void(CsdkChatCode, std::string)>;
    using OnAuth = std::function<void(CsdkChatCode, std::string)>;

    static constexpr const char* kLogoutSuccess = "logout success";
    static constexpr const char* kReLoginSuccess = "ReLogin success";
    static constexpr const char* kReLoginBusy = "ReLogin is already in flight";

    // The configuration whose token the logins set and the sign-out clears, and the HTTP API
    // layer that posts them and carries the signed-in server id.
    CsdkChatConnAuthMrg(std::string productId, std::shared_ptr<CsdkChatConnInitConfig> config,
                        std::shared_ptr<CsdkChatConnApiUtil> api);

    // Role login; a null args answers -99 at once. The server id goes into the API layer's v2
    // envelope before the role id is checked.
    void Login(const CsdkChatConnAuthArgs* args, OnLogin onLogin);
    // Login by authorisation code; the server id comes from the reply's user record.
    void LoginByToken(const CsdkChatConnAuthTokenArgs* args, OnLogin onLogin);
    // Repeats the cached role login, one at a time: a second call while one is in flight
    // answers -81 at once.
    void ReLogin(OnReLogin onReLogin);
    // Asks the service for an authorisation code of a role; nothing of the sign-in changes.
    void ReqAuthCode(const CsdkUserReqAuthCodeArg& loginReq, OnRequestAuthCode onAuthCode);
    // On the SDK worker: clears the configuration's token, the sign-in, the cached requests,
    // the authorisation code and the re-login flag, then answers (2000, "logout success").
    void Logout(OnLogout onLogout);
    // Drops the sign-in and the cached requests after the service kicked the client off; the
    // configuration's token and the re-login flag stay.
    void KickOff();
    // Takes a token and a server id from the caller; answers only its errors.
    void Auth(const CsdkChatConnAuthArgs* args, OnAuth onAuth);
    // Fetches the signed-in user's profile for a login reply and answers it.
    void FetchUserProfile(const zezedu::client::v2::dto::auth::AuthResponse& resp, OnLogin onLogin);

    const std::string& ProductId() const { return m_productId; }
    std::string RoleId() const;
    std::string ServerId() const;
    std::string Uid() const;
    // Secret: the API token of the last login.
    std::string Token() const;
    int32_t FriendshipVersion() const;
    bool IsLogin() const;
    bool InRoleReLogin() const { return m_inRoleReLogin.load() != 0; }
    // The cached role-login request, if any.
    std::optional<zezedu::client::v2::dto::auth::RoleLoginRequest> CacheArgs() const;
    bool HasCachedTokenLogin() const;

private:
    enum class LoginKind { Role, AuthCode };
    // The outcome of a login reply: the failure to answer, or the stored sign-in's profile.
    struct LoginOutcome {
        CsdkChatCode code = CsdkChatCode::CODE_ERROR;
        std::string msg;
        ProfilePtr profile;
    };

    LoginOutcome StoreLogin(LoginKind kind, CsdkChatCode code, const std::string& msg,
                            const zezedu::client::v2::dto::auth::AuthResponse* resp);
    void DoReLogin(const zezedu::client::v2::dto::auth::RoleLoginRequest& request, uint64_t flight,
                   OnReLogin onReLogin);
    void EndReLogin(uint64_t flight);
    void ClearSignInLocked() REQUIRES(m_mutex);

    const std::string m_productId;
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;

    mutable Mutex m_mutex;
    std::string m_roleId GUARDED_BY(m_mutex);
    std::string m_serverId GUARDED_BY(m_mutex);
    std::string m_authcode GUARDED_BY(m_mutex);
    std::string m_uid GUARDED_BY(m_mutex);
    std::string m_token GUARDED_BY(m_mutex);
    int32_t m_friendshipVersion GUARDED_BY(m_mutex) = 0;
    bool m_isLogin GUARDED_BY(m_mutex) = false;
    std::optional<zezedu::client::v2::dto::auth::RoleLoginRequest> m_cacheArgs GUARDED_BY(m_mutex);
    std::optional<zezedu::client::v2::dto::auth::AuthCodeLoginRequest> m_cacheTokenArgs
        GUARDED_BY(m_mutex);
    // The number of the re-login in flight, 0 while none is; set and cleared by atomic
    // exchange, so only the re-login that set it clears it.
    std::atomic<uint64_t> m_inRoleReLogin{0};
    std::atomic<uint64_t> m_nextReLogin{0};
};

}  // namespace vorn::chat
