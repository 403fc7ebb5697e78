/*
 * Runs the player's sign-in and sign-out and keeps the resulting profile, server id and auth
 * manager under mutex_. A sign-in takes _lockUserOp, binds its callback to a ticket, adds handlers
 * to the user holder and starts the login there; OnAuthAction then stores the result, answers the
 * tickets and frees the lock. Sign-out takes the same lock and ends in OnLogoutDone. A path that
 * took _lockUserOp has to set it back to 0, or later sign-ins and sign-outs are refused as too
 * frequent. _lockOfflineOp guards the offline-then-online switch in the same manner.
 */
#include "chat/sdk/modules/CsdkUser.h"

#include <sstream>
#include <thread>

#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkRelationshipMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/sdk/events/CsdkChatUIEventProxy.h"
#include "chat/sdk/facade/CsdkChat.h"
#include "chat/sdk/facade/CsdkChatVersion.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "chat/sdk/modules/CsdkSysSettings.h"
#include "chat/sdk/voice/CsdkChatVoiceMrg.h"
#include "chat/sdk/voice/CsdkVoiceAgencyInitArg.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

constexpr const char* kTooFrequent = "Operation too frequently, please wait";
constexpr const char* kUninitialised = "Uninit before the sign-in was answered";

// A thread id can only be written to a stream, hence the detour for a log text.
std::string ThreadText() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

// The callable outlives the caller's stack frame, so it must own what it captures: callbacks go in
// by value and the module as a weak pointer.
template <class F>
void OnMain(F f) {
    runtime::VSLoom::QueueOnMainThread(std::move(f));
}

std::shared_ptr<CsdkRelationshipMrg> RelationshipMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkRelationshipMrg : nullptr;
}

}  // namespace

// The facade is held weakly, so the module does not keep a disposed one alive, and each use locks
// it and copes with null. The holder is used without a test and must not be null.
CsdkUser::CsdkUser(std::weak_ptr<CsdkChat> chat, std::shared_ptr<CsdkUserHolder> holder)
    : _csdkChat(std::move(chat)), _userHolder(std::move(holder)) {}

CsdkUser::~CsdkUser() {
    // A replaced module leaves nothing behind in the holder that could call into it.
    _userHolder->AuthActionRemove({this, &CsdkUser::OnAuthAction});
    RemoveHolderHandlers();
}

// A handler is named by object and member function, so a removal can build the same pair again.
// Must run before the login starts, since the login's result reaches this module only through
// these handlers.
void CsdkUser::AddHolderHandlers() {
    _userHolder->AuthActionAdd({this, &CsdkUser::OnAuthAction});
    _userHolder->SelfProfileActionAdd({this, &CsdkUser::OnSelfProfileAction});
    _userHolder->RealtimeActionAdd({this, &CsdkUser::OnRealtimeAction});
}

// Takes off the profile and realtime handlers only. The auth handler is removed separately,
// because OnLogoutDone takes off that one alone.
void CsdkUser::RemoveHolderHandlers() {
    _userHolder->SelfProfileActionRemove({this, &CsdkUser::OnSelfProfileAction});
    _userHolder->RealtimeActionRemove({this, &CsdkUser::OnRealtimeAction});
}

CsdkChatUserStatus CsdkUser::UserStatusFetch() const {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserStatusFetch");
    // The status lives in the holder; the module keeps no copy that could go stale.
    return _userHolder->UserStatus();
}

// Watchers are kept by CsdkUserDelegateProxy and not by this module. The destructor does not touch
// them, so whoever added one has to remove it.
void CsdkUser::LoginAuthCodeExpiredWatcherAdd(CsdkUserDelegateProxy::AuthCodeExpiredChange w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::LoginAuthCodeExpiredWatcherAdd");
    CsdkUserDelegateProxy::AuthCodeExpiredChangeAdd(std::move(w));
}
void CsdkUser::LoginAuthCodeExpiredWatcherRemove(
    const CsdkUserDelegateProxy::AuthCodeExpiredChange& w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::LoginAuthCodeExpiredWatcherRemove");
    CsdkUserDelegateProxy::AuthCodeExpiredChangeRemove(w);
}
void CsdkUser::UserStatusWatcherAdd(CsdkUserDelegateProxy::ChatUserStatusChange w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserStatusWatcherAdd");
    CsdkUserDelegateProxy::ChatUserStatusChangeAdd(std::move(w));
}
void CsdkUser::UserStatusWatcherRemove(const CsdkUserDelegateProxy::ChatUserStatusChange& w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserStatusWatcherRemove");
    CsdkUserDelegateProxy::ChatUserStatusChangeRemove(w);
}
void CsdkUser::UserCustomEventWatcherAdd(CsdkUserDelegateProxy::UserCustomEventProxy w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserCustomEventWatcherAdd");
    CsdkUserDelegateProxy::UserCustomEventProxyAdd(std::move(w));
}
void CsdkUser::UserCustomEventWatcherRemove(const CsdkUserDelegateProxy::UserCustomEventProxy& w) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserCustomEventWatcherRemove");
    CsdkUserDelegateProxy::UserCustomEventProxyemove(w);
}
// From here on the watchers belong to CsdkRelationshipDp, so an add and its removal must both go
// there.
void CsdkUser::AddUserControlChangedWacher(
    CsdkRelationshipDp::UserControlChangedHandlerDelegate h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::AddUserControlChangedWacher");
    CsdkRelationshipDp::UserControlChangedHandlerAdd(std::move(h));
}
void CsdkUser::RemoveUserControlChangedWacher(
    const CsdkRelationshipDp::UserControlChangedHandlerDelegate& h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::RemoveUserControlChangedWacher");
    CsdkRelationshipDp::UserControlChangedHandlerRemove(h);
}
// Not to be confused with UserStatusWatcherAdd: that one registers for ChatUserStatusChange in
// CsdkUserDelegateProxy, this one for a separate handler in CsdkRelationshipDp.
void CsdkUser::AddUserStatusChangedWacher(CsdkRelationshipDp::UserStatusChangedHandlerDelegate h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::AddUserStatusChangedWacher");
    CsdkRelationshipDp::UserStatusChangedHandlerAdd(std::move(h));
}
void CsdkUser::RemoveUserStatusChangedWacher(
    const CsdkRelationshipDp::UserStatusChangedHandlerDelegate& h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::RemoveUserStatusChangedWacher");
    CsdkRelationshipDp::UserStatusChangedHandlerRemove(h);
}
void CsdkUser::AddUserConnectChangedWacher(CsdkRelationshipDp::UserConnectEventHandlerDelegate h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::AddUserConnectChangedWacher");
    CsdkRelationshipDp::UserConnectHandlerAdd(std::move(h));
}
void CsdkUser::RemoveUserConnectChangedWacher(
    const CsdkRelationshipDp::UserConnectEventHandlerDelegate& h) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::RemoveUserConnectChangedWacher");
    CsdkRelationshipDp::UserConnectHandlerRemove(h);
}

void CsdkUser::SearchUserByCondition(const CsdkChatSearchUserArg& args,
                                     CsdkRelationshipDp::SearchUserDelegate callback) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::SearchUserByCondition");
    auto mrg = RelationshipMrg();
    // Answered directly on this thread with an empty result, before the call returns.
    if (!mrg) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, "not use Init before ApiReq", {});
        return;
    }
    mrg->SearchUserByCondition(args, std::move(callback));
}

void CsdkUser::UserSearch(const CsdkChatFriendArgs* args,
                          CsdkRelationshipDp::UserSearchDelegate callback) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserSearch");
    // Checked before the manager is looked up, so empty keywords give CODE_FAIL even before Init.
    if (!args || args->keywords.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "args is null or keywords is null", {});
        return;
    }
    auto mrg = RelationshipMrg();
    if (!mrg) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, "not use Init before ApiReq", {});
        return;
    }
    // A local copy, because args is const and belongs to the caller.
    CsdkChatFriendArgs copy = *args;
    mrg->FetchUser(copy, std::move(callback));
}

// --- online control ---------------------------------------------------------------------

void CsdkUser::UserOffLineThenOnline(int32_t delay) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserOffLineThenOnline");
    // Tested before the lock is touched; otherwise a refused call would leave _lockOfflineOp set
    // with no switch under way to reset it.
    if (!_userHolder->IsLogin()) {
        LogHelper::LogError([] { return "not login [T:" + ThreadText() + "]"; });
        return;
    }
    // exchange sets the lock and reads its old value in one step. The first call reads 0 and goes
    // on; a second one reads 1, is logged and dropped. Nothing here frees the lock: that is left
    // to OnRealtimeAction.
    const int32_t was = _lockOfflineOp.exchange(1);
    if (was != 0) {
        LogHelper::LogError([was] {
            return "not do as _lockOfflineOp " + std::to_string(was) + " [T:" + ThreadText() + "]";
        });
        return;
    }
    _userHolder->OffLineThenOnline(delay);
}

void CsdkUser::UserOnlineForce() {
    VORN_MAIN_THREAD_ONLY("CsdkUser::UserOnlineForce");
    if (!_userHolder->IsLogin()) {
        LogHelper::LogError([] { return "not login [T:" + ThreadText() + "]"; });
        return;
    }
    // Does not look at _lockOfflineOp, so it goes through even while an offline-then-online switch
    // is pending.
    _userHolder->OnlineForce();
}

void CsdkUser::DoHeartbeatTelemetry() {
    if (!_userHolder->IsLogin()) {
        LogHelper::LogError([] { return "not login [T:" + ThreadText() + "]"; });
        return;
    }
    _userHolder->OnFastHeartbeatTelemetry();
}

// Copies the holder's offline value into the lock: 0 opens UserOffLineThenOnline again and other
// values keep it shut. The test there is for non-zero, so a 2 blocks just as a 1 does.
void CsdkUser::OnRealtimeAction(const int32_t& offline, const int32_t& /*online*/) {
    _lockOfflineOp.store(offline);
}

// --- sign-in ----------------------------------------------------------------------------

void CsdkUser::SignUp(const CsdkUserLoginReq& request,
                      CsdkUserDelegateProxy::OnCsdkSignUp callback) {
    // The order of the checks decides the answer: gate, busy, empty ids, already signed in. The
    // first two are queued straight to the callback, as no ticket is bound yet; the later ones go
    // through the ticket.
    VORN_MAIN_THREAD_ONLY("CsdkUser::SignUp");
    LogHelper::LogTrack([&] {
        return "++++++++ [Csdk User] SignUp chatArgs.RoleID = " + request.RoleID +
               "chatArgs.RoleName = " + request.RoleName +
               "chatArgs.ServerID = " + request.ServerID;
    });
    if (GateRefuses()) {
        if (callback)
            OnMain([callback] { callback(CsdkChatCode::CODE_FAIL, "must init then use"); });
        return;
    }
    // The busy check comes first, so a refused call never takes the running one's slot.
    if (_lockUserOp.exchange(1) == 1) {
        // The lock belongs to a running sign-in or sign-out and must stay set. Clearing it here
        // would let a third call in beside the running one.
        if (callback)
            OnMain([callback] {
                callback(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, kTooFrequent);
            });
        return;
    }
    {
        MutexLock lock(mutex_);
        // From here on the ticket stands for the callback. It is written under mutex_, because
        // NotifySignUp and AnswerSignInInFlight read it under the same lock.
        signUp_ = CsdkUserDelegateProxy::BindCsdkSingeUp(std::move(callback));
    }
    _userHolder->SetLoginWay(LoginWay::RoleId);
    AddHolderHandlers();
    // The lock is taken and the ticket bound by now, so a plain return would block later sign-ins.
    // RoleLoginFail both answers and frees the lock.
    if (request.RoleID.empty())
        return RoleLoginFail(CsdkChatCode::CODE_ERROR, "RoleID is NullOrEmpty");
    if (request.ServerID.empty())
        return RoleLoginFail(CsdkChatCode::CODE_ERROR, "ServerID is NullOrEmpty");
    if (_userHolder->IsLogin()) {
        // Answered by hand and not through RoleLoginFail, which would also answer the ticket of a
        // token sign-in.
        NotifySignUp(CsdkChatCode::CODE_HAS_LOGIN, "now has login!");
        _lockUserOp.store(0);
        return;
    }
    LogHelper::LogTrack([&] {
        return "[Csdk User] SignUp start login ServerID " + request.ServerID + " RoleID " +
               request.RoleID;
    });
    LogHelper::Log(
        [&] { return "start login ServerID " + request.ServerID + " RoleID " + request.RoleID; });
    // _lockUserOp stays taken when this returns; OnAuthAction frees it on success and on failure
    // alike.
    _userHolder->UserLogin(request);
}

void CsdkUser::SignUpByToken(const CsdkUserTokenLoginReq& request,
                             CsdkUserDelegateProxy::OnCsdkSignUpByToken callback) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::SignUpByToken");
    LogHelper::LogTrack([&] {
        return "++++++++ [Csdk User] SignUpByToken chatArgs.ServerID = " + request.ServerID;
    });
    if (GateRefuses()) {
        if (callback)
            OnMain([callback] { callback(CsdkChatCode::CODE_FAIL, "must init then use", "", ""); });
        return;
    }
    // Only looks at the lock and does not take it, because SignOut and NormalLoginByToken each
    // take it themselves. Taking it here would make them refuse this very call as too frequent.
    if (_lockUserOp.load() == 1) {
        // Refused before its slot is taken (also the sign-out a re-login would start).
        if (callback)
            OnMain([callback] {
                callback(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, kTooFrequent, "", "");
            });
        return;
    }
    {
        MutexLock lock(mutex_);
        signUpByToken_ = CsdkUserDelegateProxy::BindCsdkSingeUpByToken(std::move(callback));
    }
    // With isSupportReLogin set, a sign-out runs first and the login starts from its callback.
    if (!request.isSupportReLogin) return NormalLoginByToken(request);
    // Weak, so a module destroyed during the sign-out is simply skipped. The request is copied,
    // since the reference may be gone by then. The sign-out's result is ignored, so the login is
    // tried whatever it was.
    std::weak_ptr<CsdkUser> weak = weak_from_this();
    SignOut([weak, request](CsdkChatCode, std::string) {
        if (auto self = weak.lock()) self->NormalLoginByToken(request);
    });
}

void CsdkUser::NormalLoginByToken(const CsdkUserTokenLoginReq& request) {
    // Here the lock is really taken. Another operation may have slipped in since the look in
    // SignUpByToken, above all while a sign-out ran. The ticket is bound already, so the refusal
    // goes through it, and the lock is left to its owner.
    if (_lockUserOp.exchange(1) == 1) {
        NotifySignUpByToken(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, kTooFrequent, "", "");
        return;
    }
    _userHolder->SetLoginWay(LoginWay::AuthCode);
    AddHolderHandlers();
    if (request.AuthCode.empty())
        return RoleLoginFailByToken(CsdkChatCode::CODE_ERROR, "AuthCode is NullOrEmpty");
    if (_userHolder->IsLogin()) {
        NotifySignUpByToken(CsdkChatCode::CODE_HAS_LOGIN, "now has login!", "", "");
        _lockUserOp.store(0);
        return;
    }
    LogHelper::Log([&] { return "start login by auth code ServerID " + request.ServerID; });
    _userHolder->UserLoginByToken(request);
}

void CsdkUser::RequestAuthCode(const CsdkUserReqAuthCodeArg& arg,
                               CsdkUserDelegateProxy::OnRequestAuthToken callback) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::RequestAuthCode");
    // The ticket travels with the request and is not stored in the module, so overlapping requests
    // do not replace each other's. _lockUserOp plays no part here.
    auto ticket = CsdkUserDelegateProxy::BindRequestAuthCode(std::move(callback));
    _userHolder->ReqAuthCodeByCsdkServer(arg, std::move(ticket));
}

// Receives the result of both ways of signing in. The profile, server id and auth manager are
// stored before the facade is told and the callbacks are answered, so code called from there can
// already read them.
void CsdkUser::OnAuthAction(const CsdkChatCode& code, const std::string& text,
                            const std::shared_ptr<CsdkChatUserProfile>& profile) {
    // This handler is not told which way was used, so it fails through RoleLoginFail, which
    // answers both tickets. A success without a profile is treated as a failure too.
    if (code != CsdkChatCode::CODE_SUCCEED) return RoleLoginFail(code, text);
    if (!profile) return RoleLoginFail(CsdkChatCode::CODE_FAIL, "userProfile is null");
    auto managers = CsdkChatConnService::Instance()->Managers();
    {
        MutexLock lock(mutex_);
        _userProfile = profile;
        _serverId = profile->serverId;
        _authMrg = managers ? managers->csdkChatConnAuthMrg : nullptr;
    }
    if (auto chat = _csdkChat.lock()) chat->WhenUserLogIn();
    std::weak_ptr<CsdkUser> weak = weak_from_this();
    // Voice has to start on the main thread, and nothing here ensures that the handler runs there.
    // If the module is gone when the queue gets to it, the step is skipped.
    OnMain([weak] {
        if (auto self = weak.lock()) self->StartVoice();
    });
    UserSettingSuccessLogin(profile);
}

void CsdkUser::UserSettingSuccessLogin(const std::shared_ptr<CsdkChatUserProfile>& profile) {
    LogHelper::Log([] { return "UserSettingSuccessLogin"; });
    NotifySignUp(CsdkChatCode::CODE_SUCCEED, "connected login");
    // The profile of a code login may come without the token the login stored.
    std::string token = profile->actToken;
    // The profile's own token wins. With an empty actToken and "t1" in the auth manager the
    // callback gets "t1"; with neither it gets an empty string. This relies on OnAuthAction having
    // stored the auth manager already.
    if (auto auth = UserAuthMrg(); token.empty() && auth) token = auth->Token();
    NotifySignUpByToken(CsdkChatCode::CODE_SUCCEED, "connected login", profile->uid, token);
    // Freed only after both answers are handed on, so until then a new sign-in is refused and
    // cannot rebind the tickets being answered.
    _lockUserOp.store(0);
}

void CsdkUser::NotifySignUp(CsdkChatCode code, const std::string& text) {
    // The ticket is copied under the lock and answered outside it, because the answer may reach
    // game code that calls UserProfile() or ServerId(), and these take mutex_ themselves.
    CsdkUserDelegateProxy::SignUpSlot::Ticket ticket;
    {
        MutexLock lock(mutex_);
        ticket = signUp_;
    }
    CsdkUserDelegateProxy::NotifySingeUp(ticket, code, text);
}

void CsdkUser::NotifySignUpByToken(CsdkChatCode code, const std::string& text,
                                   const std::string& uid, const std::string& token) {
    CsdkUserDelegateProxy::AuthTokenSlot::Ticket ticket;
    {
        MutexLock lock(mutex_);
        ticket = signUpByToken_;
    }
    CsdkUserDelegateProxy::NotifySingeUpByToken(ticket, code, text, uid, token);
}

// Ends an attempt for both ways of signing in and frees _lockUserOp, so it may only be called by a
// path that belongs to the running operation.
void CsdkUser::RoleLoginFail(CsdkChatCode code, const std::string& text) {
    LogHelper::Log([&] {
        return "RoleLoginFail code: " + std::to_string(static_cast<int>(code)) + " msg: " + text;
    });
    NotifySignUp(code, text);
    NotifySignUpByToken(code, text, "", "");
    _lockUserOp.store(0);
}

// Leaves the SignUp ticket alone, so an empty auth code is reported to the token caller only. The
// log text is the same as in RoleLoginFail.
void CsdkUser::RoleLoginFailByToken(CsdkChatCode code, const std::string& text) {
    LogHelper::Log([&] {
        return "RoleLoginFail code: " + std::to_string(static_cast<int>(code)) + " msg: " + text;
    });
    NotifySignUpByToken(code, text, "", "");
    _lockUserOp.store(0);
}

void CsdkUser::OnSelfProfileAction(const CsdkChatCode& code,
                                   const std::shared_ptr<CsdkChatUserProfile>& profile,
                                   const std::string& text) {
    // A failed refresh keeps the profile stored before; so does a success that brings none, which
    // is logged as well.
    if (code != CsdkChatCode::CODE_SUCCEED) return;
    if (!profile) {
        LogHelper::LogError([&] {
            return "with code: " + std::to_string(static_cast<int>(code)) +
                   " but selfProfile is null, and msg " + text;
        });
        return;
    }
    engine::Debug::LogError("更新_userProfile2");
    // Only the profile is replaced. _serverId and _authMrg keep what the sign-in stored.
    MutexLock lock(mutex_);
    _userProfile = profile;
}

// --- voice ------------------------------------------------------------------------------

void CsdkUser::StartVoice() {
    // Voice is optional: a missing app id, key or agency ends this with a log line and leaves the
    // sign-in as it is. The try block stops standard exceptions from the voice code before they
    // reach the main thread's queue.
    try {
        auto chat = _csdkChat.lock();
        if (!chat) return;
        auto settings = chat->SysSettings();
        // A copy of the init arguments, so an update arriving meanwhile does not change them
        // halfway through.
        auto args = settings ? settings->InitArgs() : std::nullopt;
        if (!args || args->SdkVoiceAppID.empty() || args->SdkVoiceAuthKey.empty()) {
            LogHelper::Log([] { return "pass init: SdkVoiceAppID Or SdkVoiceAuthKey nul"; });
            return;
        }
        auto agency = chat->CsdkVoiceAgency();
        if (!agency) {
            LogHelper::Log([] { return "not setting CsdkVoiceAgency"; });
            return;
        }
        auto voice = CsdkChatVoiceMrg::Instance();
        voice->WithAgency(agency);
        voice->ProxyCreateHelper();
        // Read again and not passed in, because this step was queued and DropUserProfile may have
        // run since the sign-in stored the profile.
        auto profile = UserProfile();
        if (!profile)
            return RoleLoginFail(CsdkChatCode::CODE_FAIL, "userProfile is null,user kickoff!");
        // -1 stands for no voice id of its own, and the role id is used instead. With role "r7",
        // -1 gives "r7", while 42 gives "42" and 0 gives "0".
        std::string openId =
            args->SdkVoiceOpenId == -1 ? profile->roleId : std::to_string(args->SdkVoiceOpenId);
        CsdkVoiceAgencyInitArg arg(args->SdkVoiceAppID, openId, CsdkChatVersion::SDKVersionMark);
        arg.Debug = CsdkChat::IsDebug();
        arg.SdkVoiceAuthKey = args->SdkVoiceAuthKey;
        voice->ProxyInit(arg);
        LogHelper::Log([] {
            return std::string("finish as SDK version: ") + CsdkChatVersion::SDKVersionMark;
        });
    } catch (const std::exception& e) {
        LogHelper::LogError([&] { return std::string("Error: ") + e.what(); });
    }
}

// --- sign-out ---------------------------------------------------------------------------

void CsdkUser::SignOut(SignOutCallback callback) {
    VORN_MAIN_THREAD_ONLY("CsdkUser::SignOut");
    // Each result of the sign-out leaves through this lambda, which queues the callback on the
    // main thread whatever thread the logout ends on. It holds its own copy of the callback and so
    // can outlive this call.
    auto answer = [callback](CsdkChatCode code, std::string text) {
        if (callback) OnMain([callback, code, text] { callback(code, text); });
    };
    if (GateRefuses()) return answer(CsdkChatCode::CODE_FAIL, "not init!");
    // Shares the lock with the sign-in, so a sign-out during a running login is refused and does
    // not cut across it.
    if (_lockUserOp.exchange(1) == 1)
        return answer(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, kTooFrequent);
    LogHelper::Log([] { return "[CsdkUser.SignOut] role not login, just same as logout "; });
    // Asked again now that the lock is held, as the status may have changed since the first look.
    // This branch owns the lock, so it has to free it before answering.
    if (GateRefuses()) {
        _userHolder->AuthActionRemove({this, &CsdkUser::OnAuthAction});
        RemoveHolderHandlers();
        _lockUserOp.store(0);
        return answer(CsdkChatCode::CODE_FAIL, "not login");
    }
    // Keeps UserOffLineThenOnline from starting a switch while the logout is under way.
    _lockOfflineOp.store(1);
    LogHelper::Log([] { return "[CsdkUser.SignOut] start logout "; });
    LogHelper::Log([this] {
        return "[CsdkUser.SignOut] start logout ==>_lockUserOp:" +
               std::to_string(_lockUserOp.load());
    });
    // The status moves to PreLogout before voice and the session are taken down.
    _userHolder->OnChangeUserStatus(CsdkChatUserStatus::PreLogout);
    // Voice belongs to the main thread.
    if (engine::Engine::IsMainThread())
        CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    else
        OnMain([] { CsdkChatVoiceMrg::Instance()->ProxyUnInit(); });
    auto auth = CsdkChatConnService::Instance()->Managers();
    auto authMrg = auth ? auth->csdkChatConnAuthMrg : nullptr;
    // The module holds the sign-out until it completes.
    auto self = shared_from_this();
    // With no auth manager there is no logout to request, which counts as success. The local
    // release still has to run, and it is started asynchronously so that SignOut returns first
    // here too.
    if (!authMrg) {
        runtime::VSLoom::RunAsync([self, answer] {
            self->OnLogoutDone(CsdkChatCode::CODE_SUCCEED, "logout success", answer);
        });
        return;
    }
    authMrg->Logout([self, answer](CsdkChatCode code, std::string text) {
        self->OnLogoutDone(code, text, answer);
    });
}

// The code is not read: whatever the logout answered, the local session is taken down and the
// caller hears CODE_SUCCEED with the logout's text.
void CsdkUser::OnLogoutDone(CsdkChatCode /*code*/, const std::string& text,
                            const SignOutCallback& answer) {
    LogHelper::Log([] { return "[Csdk User].SignOut do release logout"; });
    _userHolder->UserRelease();
    // A facade disposed meanwhile takes only its own share with it: the session's services
    // are the process's and go all the same.
    if (auto chat = _csdkChat.lock()) {
        // A living facade does the recycling itself; the other branch drops the profile and
        // releases the session services directly.
        chat->RecycleSdkResource();
    } else {
        LogHelper::Log([] { return "Do release"; });
        DropUserProfile();
        CsdkChat::ReleaseSessionServices();
    }
    LogHelper::Log([] { return "call back SignOut"; });
    // Must come before the lock is freed. A new sign-in could otherwise add its auth handler and
    // have it taken off again right here.
    _userHolder->AuthActionRemove({this, &CsdkUser::OnAuthAction});
    // Freed before the answer, because the re-login of SignUpByToken starts from that answer and
    // would be refused if the lock were still set.
    _lockUserOp.store(0);
    answer(CsdkChatCode::CODE_SUCCEED, text);
}

// --- own state --------------------------------------------------------------------------

bool CsdkUser::GateRefuses() const {
    // True means refuse. A facade that is gone refuses as well, and testing it first keeps the
    // status call off a null pointer.
    auto chat = _csdkChat.lock();
    return !chat || chat->CheckUserStatus(false, false);
}

std::shared_ptr<CsdkChatConnAuthMrg> CsdkUser::UserAuthMrg() const {
    // Null until a sign-in has succeeded with managers present. The caller shares ownership, so a
    // later sign-in may replace the field without pulling the manager away.
    MutexLock lock(mutex_);
    return _authMrg;
}

std::shared_ptr<CsdkChatUserProfile> CsdkUser::UserProfile() const {
    // Hands out the shared object, not a copy of it. A later update swaps the pointer in the
    // field, and a caller keeps the profile it got.
    MutexLock lock(mutex_);
    return _userProfile;
}

std::string CsdkUser::ServerId() const {
    // Returned by value, since a reference would be read after the lock is released.
    MutexLock lock(mutex_);
    return _serverId;
}

void CsdkUser::ServerId(std::string serverId) {
    MutexLock lock(mutex_);
    // Holds until the next successful sign-in, which overwrites it with the profile's server id.
    _serverId = std::move(serverId);
}

void CsdkUser::AnswerSignInInFlight() {
    CsdkUserDelegateProxy::SignUpSlot::Ticket signUp;
    CsdkUserDelegateProxy::AuthTokenSlot::Ticket signUpByToken;
    {
        // Both tickets are taken in one locked step and answered after it, so a waiting caller
        // hears the end whichever way it signed in. _lockUserOp is left as it is.
        MutexLock lock(mutex_);
        signUp = signUp_;
        signUpByToken = signUpByToken_;
    }
    // An answered ticket (a sign-in that ended already) answers nothing again.
    CsdkUserDelegateProxy::AnswerSingeUpNow(signUp, CsdkChatCode::CODE_FAIL, kUninitialised);
    CsdkUserDelegateProxy::AnswerSingeUpByTokenNow(signUpByToken, CsdkChatCode::CODE_FAIL,
                                                   kUninitialised);
}

void CsdkUser::DropUserProfile() {
    // Only the profile goes; the server id and the auth manager keep their last values.
    MutexLock lock(mutex_);
    _userProfile.reset();
}

}  // namespace vorn::chat
