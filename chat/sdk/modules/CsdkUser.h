#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatFriendArgs.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChat;
class CsdkUserHolder;
class CsdkChatConnAuthMrg;

// The public user module: signs a game role in (by role id or by authorisation code), signs
// out, starts voice after a sign-in, shows the session status and the own profile, and
// forwards watcher registrations and user searches.
//
// Threads: the game calls it on the main thread; sign-in results arrive on the main thread
// and sign-out completions on the SDK worker. The busy flags are atomics; the stored profile,
// server id and authentication manager sit behind the module's lock. Every answer reaches
// the game on the main thread.
class CsdkUser : public std::enable_shared_from_this<CsdkUser> {
public:
    using SignOutCallback = std::function<void(CsdkChatCode, std::string)>;

    // The facade is held weakly: a sign-out completing after it was disposed finds it gone.
    CsdkUser(std::weak_ptr<CsdkChat> chat, std::shared_ptr<CsdkUserHolder> holder);
    ~CsdkUser();
    CsdkUser(const CsdkUser&) = delete;
    CsdkUser& operator=(const CsdkUser&) = delete;

    CsdkChatUserStatus UserStatusFetch() const;
    void LoginAuthCodeExpiredWatcherAdd(CsdkUserDelegateProxy::AuthCodeExpiredChange watcher);
    void LoginAuthCodeExpiredWatcherRemove(const CsdkUserDelegateProxy::AuthCodeExpiredChange& w);
    void UserStatusWatcherAdd(CsdkUserDelegateProxy::ChatUserStatusChange watcher);
    void UserStatusWatcherRemove(const CsdkUserDelegateProxy::ChatUserStatusChange& watcher);
    void UserCustomEventWatcherAdd(CsdkUserDelegateProxy::UserCustomEventProxy watcher);
    void UserCustomEventWatcherRemove(const CsdkUserDelegateProxy::UserCustomEventProxy& watcher);
    void UserOffLineThenOnline(int32_t delay);
    void UserOnlineForce();
    void SignUp(const CsdkUserLoginReq& request, CsdkUserDelegateProxy::OnCsdkSignUp callback);
    void SignUpByToken(const CsdkUserTokenLoginReq& request,
                       CsdkUserDelegateProxy::OnCsdkSignUpByToken callback);
    void RequestAuthCode(const CsdkUserReqAuthCodeArg& arg,
                         CsdkUserDelegateProxy::OnRequestAuthToken callback);
    void SignOut(SignOutCallback callback);
    void DoHeartbeatTelemetry();
    std::shared_ptr<CsdkChatConnAuthMrg> UserAuthMrg() const;
    std::shared_ptr<CsdkChatUserProfile> UserProfile() const;
    std::string ServerId() const;
    void ServerId(std::string serverId);
    void AddUserControlChangedWacher(CsdkRelationshipDp::UserControlChangedHandlerDelegate h);
    void RemoveUserControlChangedWacher(
        const CsdkRelationshipDp::UserControlChangedHandlerDelegate& h);
    void SearchUserByCondition(const CsdkChatSearchUserArg& args,
                               CsdkRelationshipDp::SearchUserDelegate callback);
    // A missing argument record or keyword answers (2001, "args is null or keywords is null").
    void UserSearch(const CsdkChatFriendArgs* args,
                    CsdkRelationshipDp::UserSearchDelegate callback);
    void AddUserStatusChangedWacher(CsdkRelationshipDp::UserStatusChangedHandlerDelegate h);
    void RemoveUserStatusChangedWacher(
        const CsdkRelationshipDp::UserStatusChangedHandlerDelegate& h);
    void AddUserConnectChangedWacher(CsdkRelationshipDp::UserConnectEventHandlerDelegate h);
    void RemoveUserConnectChangedWacher(
        const CsdkRelationshipDp::UserConnectEventHandlerDelegate& h);

    // The facade drops the stored profile when it recycles the SDK's resources.
    void DropUserProfile();
    // At uninit: a sign-in not answered yet hears (2001, "Uninit before the sign-in was
    // answered") at once, before the modules and slots go; a later answer of its
    // authentication finds it answered.
    void AnswerSignInInFlight();

    // Holder callbacks.
    void OnAuthAction(const CsdkChatCode& code, const std::string& text,
                      const std::shared_ptr<CsdkChatUserProfile>& profile);
    void OnSelfProfileAction(const CsdkChatCode& code,
                             const std::shared_ptr<CsdkChatUserProfile>& profile,
                             const std::string& text);
    void OnRealtimeAction(const int32_t& offline, const int32_t& online);

private:
    void AddHolderHandlers();
    void RemoveHolderHandlers();
    void NormalLoginByToken(const CsdkUserTokenLoginReq& request);
    void NotifySignUp(CsdkChatCode code, const std::string& text);
    void NotifySignUpByToken(CsdkChatCode code, const std::string& text, const std::string& uid,
                             const std::string& token);
    void RoleLoginFail(CsdkChatCode code, const std::string& text);
    void RoleLoginFailByToken(CsdkChatCode code, const std::string& text);
    void UserSettingSuccessLogin(const std::shared_ptr<CsdkChatUserProfile>& profile);
    void StartVoice();
    void OnLogoutDone(CsdkChatCode code, const std::string& text, const SignOutCallback& callback);

    // The facade's gate; a facade that is gone refuses too.
    bool GateRefuses() const;

    const std::weak_ptr<CsdkChat> _csdkChat;
    const std::shared_ptr<CsdkUserHolder> _userHolder;
    std::atomic<int32_t> _lockUserOp{0};
    std::atomic<int32_t> _lockOfflineOp{1};

    mutable Mutex mutex_;
    std::shared_ptr<CsdkChatConnAuthMrg> _authMrg GUARDED_BY(mutex_);
    std::shared_ptr<CsdkChatUserProfile> _userProfile GUARDED_BY(mutex_);
    std::string _serverId GUARDED_BY(mutex_);
    // The running sign-in's own requests in the two sign-up slots.
    CsdkUserDelegateProxy::SignUpSlot::Ticket signUp_ GUARDED_BY(mutex_);
    CsdkUserDelegateProxy::AuthTokenSlot::Ticket signUpByToken_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
