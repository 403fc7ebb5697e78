#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "chat/sdk/holder/LoginWay.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

class CsdkChatConnTickWrapper;
class CsdkChatConnectMrg;

// The one login session of the chat SDK: it runs the connection service's start-up with its
// retry rule, holds the login request (by role or by authorisation code), authenticates,
// starts the data layer after the first successful authentication, opens the realtime
// connection, keeps the status the game watches, keeps the link alive (heartbeat, reconnect,
// re-authentication, offline-then-online) and logs out.
//
// Threads: the start-up's first step runs on the main thread, its attempts on the SDK worker;
// socket events arrive on the I/O threads, heartbeats and reconnects on the worker. The login
// requests sit behind a reader-writer lock; status, counters and flags are atomics; the
// callback lists are replaced whole under their own lock and called with no lock held.
class CsdkUserHolder : public std::enable_shared_from_this<CsdkUserHolder> {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using InitAction = Delegate<CsdkChatCode, std::string>;
    using AuthAction = Delegate<CsdkChatCode, std::string, Profile>;
    using SelfProfileAction = Delegate<CsdkChatCode, Profile, std::string>;
    // offline flag, online flag
    using RealtimeAction = Delegate<int32_t, int32_t>;
    using Action = std::function<void()>;
    using ExtraCallback = std::function<void(CsdkChatCode, std::string)>;

    static constexpr int32_t ReconnectDelayDefault = 4;
    static constexpr int32_t MaxPingWrc = 3;
    static constexpr int64_t EachHeartbeatTelemetryTs = 8000;
    // Start-up failures that end the attempts.
    static bool IsFinalStartUpCode(CsdkChatCode code);

    struct Options {
        // Wall time of the telemetry heartbeats (the engine's clock when null).
        std::shared_ptr<const engine::Clock> clock;
        // How long a retried start-up waits before its next attempt.
        double startUpRetrySeconds = 3;
    };

    CsdkUserHolder();
    explicit CsdkUserHolder(Options options);
    ~CsdkUserHolder();
    CsdkUserHolder(const CsdkUserHolder&) = delete;
    CsdkUserHolder& operator=(const CsdkUserHolder&) = delete;

    static bool DeepDebug;
    LoginWay loginWay() const { return _loginWay.load(); }
    void SetLoginWay(LoginWay way) { _loginWay.store(way); }
    void SetDebug(bool on) { _isDebug.store(on); }

    // --- start-up -------------------------------------------------------------------------
    void InitService(CsdkChatConnInitArgs initArgs);
    // Stops start-up retries still waiting (uninit, application quit); a later InitService
    // allows them again.
    void StopStartUpRetries();
    // The code and text of a start-up that ended on a final code, while no later start-up has
    // begun: a sign-in then hears it at once instead of waiting for a start-up that will not
    // come, and the next Init starts again.
    std::optional<std::pair<CsdkChatCode, std::string>> FinalStartUpFailure() const;
    void IntiActionAdd(const InitAction& action) { Add(initActions_, action); }
    void IntiActionRemove(const InitAction& action) { Remove(initActions_, action); }

    // --- login ----------------------------------------------------------------------------
    void UserLogin(std::optional<CsdkUserLoginReq> request);
    void UserLoginByToken(std::optional<CsdkUserTokenLoginReq> request);
    bool IsLogin() const;
    bool IsLoginByAuthCode() const;
    void UserRelease();
    // Answers through the request's ticket in the auth-code slot.
    void ReqAuthCodeByCsdkServer(const CsdkUserReqAuthCodeArg& arg,
                                 CsdkUserDelegateProxy::AuthTokenSlot::Ticket ticket);

    // Handlers are added once: adding one already present changes nothing.
    void AuthActionAdd(const AuthAction& action) { Add(authActions_, action); }
    void AuthActionRemove(const AuthAction& action) { Remove(authActions_, action); }
    void SelfProfileActionAdd(const SelfProfileAction& a) { Add(selfProfileActions_, a); }
    void SelfProfileActionRemove(const SelfProfileAction& a) { Remove(selfProfileActions_, a); }
    void RealtimeActionAdd(const RealtimeAction& action) { Add(realtimeActions_, action); }
    void RealtimeActionRemove(const RealtimeAction& action) { Remove(realtimeActions_, action); }

    // --- own profile ----------------------------------------------------------------------
    // Answers through the request's ticket in the own-profile-update slot.
    void UpdateMyProfile(Profile profile, CsdkUserMrgDelegateProxy::ProfileSlot::Ticket ticket);
    void UpdateMyExtra(const CsdkMap<std::string>& extra, ExtraCallback callback);
    void OverWriteMyExtra(const CsdkMap<std::string>& extra, ExtraCallback callback);

    // --- actions for the game once online -------------------------------------------------
    void PopOnLineAfterBiz(const std::string& mark, Action action);
    void DoOnLineAfterBiz();
    void DoCleanOnLineAfter();

    CsdkChatUserStatus UserStatus() const { return _userStatus.load(); }
    void OnChangeUserStatus(CsdkChatUserStatus status);
    void CutRealtimeLoginAuthAfter() {}

    // --- connection health ----------------------------------------------------------------
    void OffLineThenOnline(int32_t delay);
    void CheckUserOnline();
    void OnlineForce();
    void OnFastHeartbeatTelemetry();

    // Where the all-messages-loaded signal goes (the facade's callback module).
    void SetAllMessageAction(std::function<void(CsdkChatCode, std::string)> action);

    // For tests and the game's diagnostics.
    int32_t ReconnectCount() const { return _reconnect.load(); }
    int32_t PingWc() const { return _pingWc.load(); }
    int32_t PingSeq() const { return _pingSeq.load(); }

    // Event and tick handlers (public for the bus; the game does not call them).
    void OnRealtimeConnHandler(const CsdkChatCode& code, const int32_t& seq,
                               const std::string& text);
    void OnPongHandler(const int32_t& seq, const int64_t& localMs);
    void OnReveiceNotify();
    void OnGetAllMessage(const CsdkChatCode& code, const std::string& text);
    void OnRtoAction();
    void OnPressure(const int32_t& value);

private:
    template <class D>
    struct Callbacks {
        mutable Mutex mutex;
        std::shared_ptr<const std::vector<D>> list GUARDED_BY(mutex);
    };
    template <class D>
    static void Add(Callbacks<D>& callbacks, const D& d);
    template <class D>
    static void Remove(Callbacks<D>& callbacks, const D& d);
    template <class D, class... A>
    static void Call(const Callbacks<D>& callbacks, const A&... args);

    void DoInitTry(Action afterAction);
    // A login that would wait for the start-up hears its final failure instead; true then.
    bool AnswerFinalStartUpFailure();
    void OnChatConnServiceCall(uint64_t generation, CsdkChatCode code, const std::string& text);
    void OnUserLogin(const CsdkUserLoginReq& request);
    void OnUserLoginByToken(const CsdkUserTokenLoginReq& request);
    void SubscribeLoginEvents() REQUIRES(_lock);
    void RegisterTick();
    void AuthStart(bool first);
    void AuthStartByToken(bool first);
    void OnLoginAnswer(bool first, uint64_t login, CsdkChatCode code, const std::string& text,
                       const Profile& profile);
    void LoginAuthSuccess(bool first, const Profile& profile);
    void CutMustOutFail(CsdkChatCode code, const std::string& text);
    void UserLoginOut();
    void SetStatus(CsdkChatUserStatus status);

    void CutRealtimeAuthSuccess();
    void OnRealtimeConnFail(CsdkChatCode code, int32_t seq, const std::string& text);
    // Schedules the re-authentication of the login counted `login`; one released meanwhile
    // cancels it.
    void ReAuthByOao(CsdkChatCode code, int32_t seq, uint64_t login);
    void OnReAuthAction(uint64_t login);
    void ReconnectRealtimeConn();
    void OnOaoAction(uint64_t login);
    void SendKickOff(CsdkChatCode code, const std::string& text);

    std::shared_ptr<CsdkChatConnTickWrapper> Tick() const;
    std::shared_ptr<CsdkChatConnectMrg> Connect() const;
    int64_t NowMs() const;

    const Options options_;
    std::atomic<bool> _isDebug{false};
    std::atomic<LoginWay> _loginWay{LoginWay::RoleId};
    std::atomic<CsdkChatUserStatus> _userStatus{CsdkChatUserStatus::Logout};
    std::atomic<int32_t> _inInitLock{0};
    std::atomic<int32_t> _reconnect{0};
    std::atomic<int32_t> _pingWc{0};
    std::atomic<int32_t> _pingSeq{0};
    std::atomic<int64_t> _heartbeatTelemetryTs{0};
    // Counts InitService and StopStartUpRetries: a waiting retry of an older count is dropped.
    std::atomic<uint64_t> startUpGeneration_{0};
    // Counts logins and logouts: a countdown or answer of an earlier login does nothing.
    std::atomic<uint64_t> loginGeneration_{0};

    Callbacks<InitAction> initActions_;
    Callbacks<AuthAction> authActions_;
    Callbacks<SelfProfileAction> selfProfileActions_;
    Callbacks<RealtimeAction> realtimeActions_;

    mutable Mutex stateMutex_;
    std::optional<CsdkChatConnInitArgs> _initArgs GUARDED_BY(stateMutex_);
    std::optional<std::pair<CsdkChatCode, std::string>> finalStartUpFailure_
        GUARDED_BY(stateMutex_);
    Action _afterSuccessAction GUARDED_BY(stateMutex_);
    std::map<std::string, Action> _onlineAfterBiz GUARDED_BY(stateMutex_);
    // The tick wrapper the login registered its heartbeat and pressure handlers with.
    std::shared_ptr<CsdkChatConnTickWrapper> registeredTick_ GUARDED_BY(stateMutex_);
    std::function<void(CsdkChatCode, std::string)> allMessageAction_ GUARDED_BY(stateMutex_);

    mutable SharedMutex _lock;
    std::optional<CsdkUserLoginReq> _loginReq GUARDED_BY(_lock);
    std::optional<CsdkUserTokenLoginReq> _loginReqByToken GUARDED_BY(_lock);
    bool eventsSubscribed_ GUARDED_BY(_lock) = false;

    const Delegate<CsdkChatCode, int32_t, std::string> onConn_;
    const Delegate<int32_t, int64_t> onPong_;
    const Delegate<> onNotify_;
    const Delegate<CsdkChatCode, std::string> onGetAll_;
    const Delegate<> onRto_;
    const Delegate<int32_t> onPressure_;
};

// Callback lists: replaced whole under their lock, called with no lock held.
template <class D>
inline void CsdkUserHolder::Add(Callbacks<D>& callbacks, const D& d) {
    if (!d) return;
    MutexLock lock(callbacks.mutex);
    auto next = callbacks.list ? std::make_shared<std::vector<D>>(*callbacks.list)
                               : std::make_shared<std::vector<D>>();
    if (std::find(next->begin(), next->end(), d) != next->end()) return;
    next->push_back(d);
    callbacks.list = std::move(next);
}

template <class D>
inline void CsdkUserHolder::Remove(Callbacks<D>& callbacks, const D& d) {
    MutexLock lock(callbacks.mutex);
    if (!callbacks.list) return;
    auto next = std::make_shared<std::vector<D>>(*callbacks.list);
    next->erase(std::remove(next->begin(), next->end(), d), next->end());
    callbacks.list = std::move(next);
}

template <class D, class... A>
inline void CsdkUserHolder::Call(const Callbacks<D>& callbacks, const A&... args) {
    std::shared_ptr<const std::vector<D>> list;
    {
        MutexLock lock(callbacks.mutex);
        list = callbacks.list;
    }
    if (!list) return;
    for (const auto& d : *list) d(args...);
}

}  // namespace vorn::chat
