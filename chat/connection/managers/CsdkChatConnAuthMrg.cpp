/*
 * Keeps the sign-in state of one chat user and runs the requests that change it. Login and
 * LoginByToken check their arguments, cache the request and send it; the reply goes through
 * StoreLogin, which keeps the uid, token and server id and builds the caller's profile. ReLogin
 * repeats the cached role login, one flight at a time, while Logout and KickOff clear what was
 * kept. m_mutex guards the fields and is released before requests and callbacks, and the reply
 * lambdas that touch the state share ownership of the manager, so it outlives a pending call.
 */
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/connection/managers/CsdkProfileMapping.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

namespace v2 = zezedu::client::v2::dto;
using v2::auth::AuthCodeLoginRequest;
using v2::auth::AuthResponse;
using v2::auth::RoleLoginRequest;

constexpr const char* kLoginMark = "CsdkChatConnAuthMrg.Login";
constexpr const char* kTokenLoginMark = "CsdkChatConnAuthMrg.LoginByToken";
constexpr const char* kFetchProfileMark = "CsdkChatConnAuthMrg.FetchUserProfile";
constexpr const char* kCacheArgsNull = "_cacheArgs is null";

std::string ReplyText(const AuthResponse* resp) {
    return CsdkManagerLog::Text(resp);
}

}  // namespace

CsdkChatConnAuthMrg::CsdkChatConnAuthMrg(std::string productId,
                                         std::shared_ptr<CsdkChatConnInitConfig> config,
                                         std::shared_ptr<CsdkChatConnApiUtil> api)
    : m_productId(std::move(productId)), m_config(std::move(config)), m_api(std::move(api)) {}

void CsdkChatConnAuthMrg::Login(const CsdkChatConnAuthArgs* args, OnLogin onLogin) {
    // Argument errors are answered on the caller's thread before Login returns, without a profile.
    auto answer = [&](CsdkChatCode code, const char* msg) {
        if (onLogin) onLogin(code, msg, nullptr);
    };
    if (!args) return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs is null");
    if (args->ServerId().empty())
        return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs args.ServerId null");
    {
        MutexLock lock(m_mutex);
        m_serverId = args->ServerId();
    }
    // The API object keeps its own server id, so it is told as well. Both copies are set before
    // the role id check and therefore change even when that check then fails.
    m_api->ServerId(args->ServerId());
    if (args->RoleId().empty())
        return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs args.RoleId null");

    RoleLoginRequest request;
    request.set_roleid(args->RoleId());
    request.set_rolename(args->RoleName());
    request.set_gender(1);
    request.set_serverid(args->ServerId());
    request.set_fsv(args->FriendshipVersion);
    // An empty address leaves the field unset instead of sending an empty text.
    if (!args->AvatarUrl.empty()) request.set_avatarurl(args->AvatarUrl);
    for (const auto& [key, value] : args->Extra) (*request.mutable_extra())[key] = value;
    {
        MutexLock lock(m_mutex);
        m_roleId = args->RoleId();
        m_friendshipVersion = args->FriendshipVersion;
        // Cached before sending and whatever the reply will be, so ReLogin can repeat this request
        // even when the first attempt failed.
        m_cacheArgs = request;
    }
    // Turned into text now because args belongs to the caller and may be gone when the reply
    // arrives.
    const std::string argsText = args->ToString();
    LogHelper::LogTrack([&] {
        return "[4]++++++ CsdkChatConnAuthMrg.Login=>RoleLoginRequest args:" +
               ProtoText::ToJson(request) + "  |CsdkChatConnAuthArgs args:" + argsText + " ";
    });
    // The request is moved away in this call, so the cached copy and the log text have to be made
    // before it.
    m_api->ApiMessageCallAsync<AuthResponse, RoleLoginRequest>(
        m_config->httpPbApi().AuthLogin(), std::move(request), argsText, kLoginMark,
        [self = shared_from_this(), onLogin = std::move(onLogin)](
            CsdkChatCode code, std::string msg, std::shared_ptr<AuthResponse> resp,
            std::shared_ptr<RoleLoginRequest>, std::any extra) {
            LogHelper::LogTrack([&] {
                return "[4]------ CsdkChatConnAuthMrg.Login=>code:" + ToString(code) +
                       " |msg:" + msg + " |AuthResponse" + ReplyText(resp.get()) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            // The state is stored before the callback runs, so a caller that reads Uid() or
            // Token() inside onLogin finds the new values.
            auto outcome = self->StoreLogin(LoginKind::Role, code, msg, resp.get());
            if (onLogin) onLogin(outcome.code, std::move(outcome.msg), std::move(outcome.profile));
        });
}

void CsdkChatConnAuthMrg::LoginByToken(const CsdkChatConnAuthTokenArgs* args, OnLogin onLogin) {
    auto answer = [&](CsdkChatCode code, const char* msg) {
        if (onLogin) onLogin(code, msg, nullptr);
    };
    if (!args) return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthTokenArgs is null");
    if (args->AuthCode().empty())
        return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthTokenArgs args.AuthCode null");

    AuthCodeLoginRequest request;
    request.set_authcode(args->AuthCode());
    {
        MutexLock lock(m_mutex);
        m_authcode = args->AuthCode();
        m_friendshipVersion = args->FriendshipVersion;
        // Kept apart from the role login's cache: ReLogin repeats only m_cacheArgs, and this copy
        // just shows through HasCachedTokenLogin that a code login was tried.
        m_cacheTokenArgs = request;
    }
    // The text forms mask the code.
    const std::string argsText = args->ToString();
    LogHelper::LogTrack([&] {
        return "[50]++++++ CsdkChatConnAuthMrg.LoginByToken=>AuthCodeLoginRequest args:" +
               ProtoText::ToJson(request) + "  |CsdkChatConnAuthArgs args:" + argsText + " ";
    });
    m_api->ApiMessageCallAsync<AuthResponse, AuthCodeLoginRequest>(
        m_config->httpPbApi().CheckAuthCode(), std::move(request), argsText, kTokenLoginMark,
        [self = shared_from_this(), onLogin = std::move(onLogin)](
            CsdkChatCode code, std::string msg, std::shared_ptr<AuthResponse> resp,
            std::shared_ptr<AuthCodeLoginRequest>, std::any) {
            LogHelper::LogTrack([&] {
                return "[4]------ CsdkChatConnAuthMrg.Login=>code:" + ToString(code) +
                       " |msg:" + msg + " |AuthResponse" + ReplyText(resp.get());
            });
            // Same path as a role login; the kind only decides whether the extra profile part is
            // filled.
            auto outcome = self->StoreLogin(LoginKind::AuthCode, code, msg, resp.get());
            if (onLogin) onLogin(outcome.code, std::move(outcome.msg), std::move(outcome.profile));
        });
}

// Maps a login reply to what the caller is told and stores it only when it is complete. A success
// without uid, token or user record becomes CODE_ERROR and leaves the earlier uid, token and login
// flag as they were; a failed code passes through with its message.
CsdkChatConnAuthMrg::LoginOutcome CsdkChatConnAuthMrg::StoreLogin(LoginKind kind, CsdkChatCode code,
                                                                  const std::string& msg,
                                                                  const AuthResponse* resp) {
    if (code != CsdkChatCode::CODE_SUCCEED || !resp) return {code, msg, nullptr};
    if (resp->uid().empty()) return {CsdkChatCode::CODE_ERROR, "resp not has uid", nullptr};
    if (resp->token().empty()) return {CsdkChatCode::CODE_ERROR, "resp not has token", nullptr};
    // The server id and the profile come from the user record: without one nothing is kept.
    if (!resp->has_user()) return {CsdkChatCode::CODE_ERROR, "resp not has user", nullptr};

    const auto& base = resp->user().base();
    {
        MutexLock lock(m_mutex);
        m_uid = resp->uid();
        m_token = resp->token();
        m_serverId = base.serverid();
    }
    // m_mutex is released here so that neither the API object nor the config is called with it
    // held.
    m_api->ServerId(base.serverid());
    m_config->RefreshToken(resp->token());
    {
        MutexLock lock(m_mutex);
        // Set last, in a second locked step, so that when the flag turns true the config already
        // has the new token.
        m_isLogin = true;
    }

    auto profile = std::make_shared<CsdkChatUserProfile>();
    profile->uid = resp->uid();
    profile->createTime = std::to_string(base.createtime());
    profile->version = base.version();
    // Taken from the API object's own request data, not from the reply.
    profile->productId = m_api->GetAPIRequest().productid();
    profile->serverId = base.serverid();
    profile->roleId = base.roleid();
    profile->roleName = base.rolename();
    profile->avatarUrl = base.avatarurl();
    profile->gender = base.gender();
    // Fixed values for the user's own profile: the block and friend marks are 0, and the user
    // counts as online because the login has just succeeded.
    profile->blocked = 0;
    profile->isThirdFriend = 0;
    profile->isFriend = 0;
    profile->isOnline = 1;
    // After an auth-code login, or without a profile part in the reply, this member keeps its
    // default.
    if (kind == LoginKind::Role && resp->user().has_profile())
        profile->profile = CsdkProfileMapping::Extra(resp->user().profile());
    return {CsdkChatCode::CODE_SUCCEED, msg, std::move(profile)};
}

void CsdkChatConnAuthMrg::ReLogin(OnReLogin onReLogin) {
    // Gives each attempt its own number, refused attempts included. 0 is kept for "no re-login
    // running".
    const uint64_t flight = m_nextReLogin.fetch_add(1) + 1;
    uint64_t idle = 0;
    // Checks and claims the flag in one atomic step, so two threads cannot both start. While
    // flight 3 holds it, flight 4 finds 3 instead of 0, is answered as too frequent and leaves the
    // 3 in place.
    if (!m_inRoleReLogin.compare_exchange_strong(idle, flight)) {
        if (onReLogin) onReLogin(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, kReLoginBusy);
        return;
    }
    std::optional<RoleLoginRequest> cached;
    {
        MutexLock lock(m_mutex);
        cached = m_cacheArgs;
        // The login flag drops only when there is a request to repeat; without one the present
        // state is left alone.
        if (cached) m_isLogin = false;
    }
    if (!cached) {
        LogHelper::LogError([] { return std::string(kCacheArgsNull); });
        // The flag is released before the callback, so the callback may start another re-login at
        // once.
        EndReLogin(flight);
        if (onReLogin) onReLogin(CsdkChatCode::CODE_FAIL, kCacheArgsNull);
        return;
    }
    DoReLogin(*cached, flight, std::move(onReLogin));
}

// For example, when flight 3 was ended by Logout and flight 5 now holds the flag, the late reply
// of 3 finds 5 and changes nothing.
void CsdkChatConnAuthMrg::EndReLogin(uint64_t flight) {
    // Only the re-login that set the flag clears it: a sign-out may have ended it already and
    // a later re-login may hold it now.
    m_inRoleReLogin.compare_exchange_strong(flight, 0);
}

// Sends the cached request and ends the flight on each path of the reply, success or failure; a
// path that left it open would make later calls to ReLogin answer as busy until a Logout.
void CsdkChatConnAuthMrg::DoReLogin(const RoleLoginRequest& request, uint64_t flight,
                                    OnReLogin onReLogin) {
    const std::string requestText = ProtoText::ToJson(request);
    LogHelper::LogTrack(
        [&] { return "[4]++++++ CsdkChatConnAuthMrg.Login=>RoleLoginRequest" + requestText; });
    m_api->ApiMessageCallAsync<AuthResponse, RoleLoginRequest>(
        m_config->httpPbApi().AuthLogin(), request, requestText, kLoginMark,
        [self = shared_from_this(), flight, onReLogin = std::move(onReLogin)](
            CsdkChatCode code, std::string msg, std::shared_ptr<AuthResponse> resp,
            std::shared_ptr<RoleLoginRequest>, std::any extra) {
            CsdkManagerLog::Reply(4, "CsdkChatConnAuthMrg.Login", code, msg, resp.get(), extra);
            // Ends the flight first and answers second, so a callback can retry directly. The
            // login flag stays false, as ReLogin set it.
            auto fail = [&](CsdkChatCode failure, std::string text) {
                self->EndReLogin(flight);
                if (onReLogin) onReLogin(failure, std::move(text));
            };
            if (code != CsdkChatCode::CODE_SUCCEED || !resp) return fail(code, std::move(msg));
            if (resp->uid().empty()) return fail(CsdkChatCode::CODE_ERROR, "resp not has uid");
            // Unlike StoreLogin, a re-login asks for no user record: the server id stays as it was
            // and no profile is built.
            if (resp->token().empty()) return fail(CsdkChatCode::CODE_ERROR, "resp not has token");
            {
                MutexLock lock(self->m_mutex);
                self->m_uid = resp->uid();
                self->m_token = resp->token();
            }
            // As in StoreLogin, the config gets the token before the login flag turns true.
            self->m_config->RefreshToken(resp->token());
            {
                MutexLock lock(self->m_mutex);
                self->m_isLogin = true;
            }
            self->EndReLogin(flight);
            if (onReLogin) onReLogin(CsdkChatCode::CODE_SUCCEED, kReLoginSuccess);
        });
}

// Asks for a code without signing in: nothing is stored in the manager, so the reply lambda holds
// only the callback. When there is no reply, the callback gets an empty code and an empty uid
// along with the failure.
void CsdkChatConnAuthMrg::ReqAuthCode(const CsdkUserReqAuthCodeArg& loginReq,
                                      OnRequestAuthCode onAuthCode) {
    RoleLoginRequest request;
    request.set_roleid(loginReq.roleId);
    request.set_serverid(loginReq.serverId);
    if (!loginReq.roleName.empty()) request.set_rolename(loginReq.roleName);
    if (!loginReq.avatarUrl.empty()) request.set_avatarurl(loginReq.avatarUrl);
    for (const auto& [key, value] : loginReq.Extra) (*request.mutable_extra())[key] = value;
    // This temporary object exists only for its text form, which describes the request by server
    // id and role id.
    const std::string argsText =
        CsdkChatConnAuthArgs(loginReq.serverId, loginReq.roleId).ToString();
    m_api->ApiMessageCallAsync<AuthResponse, RoleLoginRequest>(
        m_config->httpPbApi().RequestOutAuthCODE(), std::move(request), argsText, kTokenLoginMark,
        [onAuthCode = std::move(onAuthCode)](CsdkChatCode code, std::string msg,
                                             std::shared_ptr<AuthResponse> resp,
                                             std::shared_ptr<RoleLoginRequest>, std::any) {
            if (!onAuthCode) return;
            // The reply's token is the authorisation code.
            onAuthCode(code, std::move(msg), resp ? resp->token() : std::string(),
                       resp ? resp->uid() : std::string());
        });
}

// The caller must hold m_mutex. The role id, server id and friendship version are kept, so their
// getters still answer after a sign-out. With the cached role login gone, ReLogin answers
// CODE_FAIL until a new Login fills it.
void CsdkChatConnAuthMrg::ClearSignInLocked() {
    m_uid.clear();
    m_token.clear();
    m_cacheArgs.reset();
    m_isLogin = false;
    m_authcode.clear();
    m_cacheTokenArgs.reset();
}

void CsdkChatConnAuthMrg::Logout(OnLogout onLogout) {
    // The clearing is handed to RunAsync, so a caller should wait for onLogout before relying on
    // the state being gone. Holding self keeps the manager alive until the task has run.
    runtime::VSLoom::RunAsync([self = shared_from_this(), onLogout = std::move(onLogout)] {
        self->m_config->ClearToken();
        {
            MutexLock lock(self->m_mutex);
            self->ClearSignInLocked();
        }
        // Unconditional, unlike EndReLogin: a sign-out ends whichever flight is running, and a new
        // one may start before the old reply arrives.
        self->m_inRoleReLogin.exchange(0);
        if (onLogout) onLogout(CsdkChatCode::CODE_SUCCEED, kLogoutSuccess);
    });
}

// Clears the state on the calling thread, so the getters show it as soon as this returns.
void CsdkChatConnAuthMrg::KickOff() {
    LogHelper::LogWarning([] { return std::string("KickOff"); });
    MutexLock lock(m_mutex);
    ClearSignInLocked();
}

void CsdkChatConnAuthMrg::Auth(const CsdkChatConnAuthArgs* args, OnAuth onAuth) {
    auto answer = [&](CsdkChatCode code, const char* msg) {
        if (onAuth) onAuth(code, msg);
    };
    if (!args) return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs is null");
    if (args->Token.empty())
        return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs args.Token null");
    {
        MutexLock lock(m_mutex);
        m_token = args->Token;
    }
    if (args->ServerId().empty())
        return answer(CsdkChatCode::CODE_ERROR, "CsdkChatConnAuthArgs args.ServerId null");
    MutexLock lock(m_mutex);
    m_serverId = args->ServerId();
}

// Looks up the user named by a login reply's uid and answers with the short form of the profile.
// The login flag is set only after the record has proved to hold both a uid and a role id.
void CsdkChatConnAuthMrg::FetchUserProfile(const AuthResponse& resp, OnLogin onLogin) {
    v2::user::UserFindRequest request;
    request.set_uid(resp.uid());
    const std::string& url = m_config->httpPbApi().User_FindUserById();
    CsdkManagerLog::Request(10, kFetchProfileMark, request, url);
    m_api->ApiMessageCallAsync<v2::user::UserFindResponse, v2::user::UserFindRequest>(
        url, std::move(request), ProtoText::ToJson(resp), kFetchProfileMark,
        [self = shared_from_this(), onLogin = std::move(onLogin)](
            CsdkChatCode code, std::string msg, std::shared_ptr<v2::user::UserFindResponse> reply,
            std::shared_ptr<v2::user::UserFindRequest>, std::any extra) {
            CsdkManagerLog::Reply(10, "CsdkChatConnAuthMrg.Login", code, msg, reply.get(), extra);
            auto answer = [&](CsdkChatCode c, std::string text, ProfilePtr profile) {
                if (onLogin) onLogin(c, std::move(text), std::move(profile));
            };
            // Used only when the request succeeded but its record is missing or lacks an id; a
            // failed request keeps its own code and message.
            constexpr auto kEmpty = CsdkChatCode::CODE_PANIC_HTTP_PROTOCOL_PARSE_ERROR;
            if (code != CsdkChatCode::CODE_SUCCEED || !reply) return answer(code, msg, nullptr);
            if (!reply->has_user()) return answer(kEmpty, "CsdkChatUserProfile is empty", nullptr);
            const auto& base = reply->user().base();
            if (base.uid().empty())
                return answer(kEmpty, "CsdkChatUserProfile uid is empty", nullptr);
            if (base.roleid().empty())
                return answer(kEmpty, "CsdkChatUserProfile roleId is empty", nullptr);
            {
                MutexLock lock(self->m_mutex);
                self->m_isLogin = true;
            }
            answer(CsdkChatCode::CODE_SUCCEED, std::move(msg),
                   CsdkProfileMapping::Short(reply->user()));
        });
}

// Returns a copy made under the lock, as the other getters do, so the text stays valid when the
// state changes. Two getters called in a row may still fall on either side of a login and give
// values that do not belong together.
std::string CsdkChatConnAuthMrg::RoleId() const {
    MutexLock lock(m_mutex);
    return m_roleId;
}

std::string CsdkChatConnAuthMrg::ServerId() const {
    MutexLock lock(m_mutex);
    return m_serverId;
}

std::string CsdkChatConnAuthMrg::Uid() const {
    MutexLock lock(m_mutex);
    return m_uid;
}

std::string CsdkChatConnAuthMrg::Token() const {
    MutexLock lock(m_mutex);
    return m_token;
}

int32_t CsdkChatConnAuthMrg::FriendshipVersion() const {
    MutexLock lock(m_mutex);
    return m_friendshipVersion;
}

// Goes false when a re-login starts and true again when it succeeds, so after a failed re-login it
// stays false until a later success.
bool CsdkChatConnAuthMrg::IsLogin() const {
    MutexLock lock(m_mutex);
    return m_isLogin;
}

// Empty before the first role login that passes its argument checks, and again after Logout or
// KickOff.
std::optional<RoleLoginRequest> CsdkChatConnAuthMrg::CacheArgs() const {
    MutexLock lock(m_mutex);
    return m_cacheArgs;
}

// True from a LoginByToken call that passed its checks until Logout or KickOff, whether or not the
// server accepted the code.
bool CsdkChatConnAuthMrg::HasCachedTokenLogin() const {
    MutexLock lock(m_mutex);
    return m_cacheTokenArgs.has_value();
}

}  // namespace vorn::chat
