/*
 * Carries one chat login from service start-up through authentication to the realtime connection,
 * and takes it down again. InitService sends the first step to the main thread and the attempt to
 * a worker; a login that arrives before the service is ready is parked there as a pending login.
 * Once ready, the request is stored, event and tick handlers are attached, and the authentication
 * answer passes through OnLoginAnswer to LoginAuthSuccess. Start-up and login callbacks carry a
 * weak pointer and a generation number, so a stopped start-up is not retried and a late login
 * answer starts nothing. stateMutex_ guards the start-up data and queued actions, _lock the login
 * requests and the subscription flag.
 */
#include "chat/sdk/holder/CsdkUserHolder.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/data/relationship/CsdkRelationshipDataService.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "chat/sdk/facade/CsdkClientDelegateProxy.h"
#include "engine/core/Debug.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

// Null while the service has no managers, so callers test the result and turn null into a
// CODE_ERROR answer.
std::shared_ptr<CsdkChatConnAuthMrg> AuthMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkChatConnAuthMrg : nullptr;
}

std::shared_ptr<CsdkChatUserMrg> UserMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkChatUserMrg : nullptr;
}

std::string CodeText(CsdkChatCode code) {
    return std::to_string(static_cast<int>(code));
}

std::string LoginText(const CsdkUserLoginReq& r) {
    return "RoleID:" + r.RoleID + " ServerID:" + r.ServerID + " RoleName:" + r.RoleName;
}

// The authorisation code stays out.
std::string LoginText(const CsdkUserTokenLoginReq& r) {
    return "ServerID:" + r.ServerID +
           " isSupportReLogin:" + (r.isSupportReLogin ? "true" : "false");
}

}  // namespace

bool CsdkUserHolder::DeepDebug = false;

// Compares plain numbers, so the listed values need no enum names here. A start-up answered with
// 2003 is remembered as final and not tried again; an unlisted failure such as 2005 returns false
// and is retried after the pause.
bool CsdkUserHolder::IsFinalStartUpCode(CsdkChatCode code) {
    switch (static_cast<int>(code)) {
        case 2001:
        case 2002:  // the service's own argument errors never change by trying again
        case 2003:
        case 2004:
        case -97:
        case -96:
        case -95:
            return true;
        default:
            return false;
    }
}

CsdkUserHolder::CsdkUserHolder() : CsdkUserHolder(Options{}) {}

// The delegates are built once from this and kept const, so the very values given to the bus and
// the tick wrapper can later be handed back for removal.
CsdkUserHolder::CsdkUserHolder(Options options)
    : options_(std::move(options)),
      onConn_(this, &CsdkUserHolder::OnRealtimeConnHandler),
      onPong_(this, &CsdkUserHolder::OnPongHandler),
      onNotify_(this, &CsdkUserHolder::OnReveiceNotify),
      onGetAll_(this, &CsdkUserHolder::OnGetAllMessage),
      onRto_(this, &CsdkUserHolder::OnRtoAction),
      onPressure_(this, &CsdkUserHolder::OnPressure) {}

// The bus and the tick wrapper may still hold delegates made from this object, so they must be
// taken off before it goes. If a login or subscription was still held, watchers also hear Logout
// from here.
CsdkUserHolder::~CsdkUserHolder() {
    UserLoginOut();
}

// --- status -----------------------------------------------------------------------------

void CsdkUserHolder::SetStatus(CsdkChatUserStatus status) {
    // Stored before the notification, so a watcher that reads UserStatus() while being told sees
    // the new value.
    _userStatus.store(status);
    CsdkUserDelegateProxy::ChatUserStatusChangeNotify(status);
}

void CsdkUserHolder::OnChangeUserStatus(CsdkChatUserStatus status) {
    SetStatus(status);
}

// --- start-up ---------------------------------------------------------------------------

void CsdkUserHolder::InitService(CsdkChatConnInitArgs initArgs) {
    {
        MutexLock lock(stateMutex_);
        _initArgs = std::move(initArgs);
        // Without this, a login made during the new start-up would be answered with the previous
        // one's failure instead of waiting.
        finalStartUpFailure_.reset();
    }
    // The captured number is the count after the increment. From 0, this start-up gets 1; if
    // StopStartUpRetries then raises it to 2 before the main thread runs the step, 2 differs from
    // 1 and the step returns. The holder must be owned by a shared_ptr, or the weak pointer is
    // empty and nothing starts.
    const uint64_t generation = ++startUpGeneration_;
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    runtime::VSLoom::QueueOnMainThread([weak, generation] {
        auto self = weak.lock();
        if (!self || self->startUpGeneration_.load() != generation) return;
        // The local resources are set up on the main thread before the worker is given the
        // attempt; swapping the two would let the attempt run ahead of them.
        CsdkChatConnService::Instance()->InitLocalResourceInMainThread();
        runtime::VSLoom::RunAsync([weak] {
            if (auto holder = weak.lock()) holder->DoInitTry(nullptr);
        });
    });
}

// Raising the count makes a waiting retry drop itself. Freeing _inInitLock lets a later
// InitService begin even if the running attempt has not answered yet, and dropping the stored
// action keeps an old login from resuming on that later start-up.
void CsdkUserHolder::StopStartUpRetries() {
    ++startUpGeneration_;
    _inInitLock.store(0);
    MutexLock lock(stateMutex_);
    _afterSuccessAction = nullptr;
}

std::optional<std::pair<CsdkChatCode, std::string>> CsdkUserHolder::FinalStartUpFailure() const {
    // A success does not erase the stored failure, so a running service has to be checked first to
    // hide an outdated one.
    if (CsdkChatConnService::Instance()->IsInit()) return std::nullopt;
    MutexLock lock(stateMutex_);
    return finalStartUpFailure_;
}

// Tells the sign-in handlers the stored code and text with a null profile. On true the login has
// been answered and the caller must not park it as well.
bool CsdkUserHolder::AnswerFinalStartUpFailure() {
    const auto failure = FinalStartUpFailure();
    if (!failure) return false;
    Call(authActions_, failure->first, failure->second, Profile{});
    return true;
}

void CsdkUserHolder::DoInitTry(Action afterAction) {
    std::optional<CsdkChatConnInitArgs> args;
    {
        MutexLock lock(stateMutex_);
        // InitService and the retry timer pass null, which leaves a waiting action in place. An
        // AuthStart passes itself and replaces what was there. It is stored before the lock test,
        // so it also joins an attempt that is already running.
        if (afterAction) _afterSuccessAction = std::move(afterAction);
        args = _initArgs;
    }
    // exchange sets and tests in one step: of two threads arriving together, one reads 0 and goes
    // on, the other reads 1 and leaves.
    if (_inInitLock.exchange(1) == 1) return;
    auto service = CsdkChatConnService::Instance();
    if (service->IsInit() || !args) {
        // Nothing to start; the lock is not left taken for the next start-up.
        _inInitLock.store(0);
        return;
    }
    const uint64_t generation = startUpGeneration_.load();
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    service->InitService(&*args, [weak, generation](CsdkChatCode code, std::string text) {
        if (auto self = weak.lock()) self->OnChatConnServiceCall(generation, code, text);
    });
}

// Handles success and failure of one attempt. The generation only decides whether a failure is
// tried again; the init handlers hear the code either way.
void CsdkUserHolder::OnChatConnServiceCall(uint64_t generation, CsdkChatCode code,
                                           const std::string& text) {
    {
        // Known before anyone hears of it, so a sign-in made in answer finds it.
        MutexLock lock(stateMutex_);
        if (IsFinalStartUpCode(code)) finalStartUpFailure_.emplace(code, text);
    }
    Call(initActions_, code, text);
    if (auto onInit = CsdkClientDelegateProxy::ONInit()) onInit(code, text);
    if (code == CsdkChatCode::CODE_SUCCEED) {
        // Freed before the stored action runs, because that action may be an AuthStart that comes
        // back to DoInitTry if the service is down again.
        _inInitLock.store(0);
        Action after;
        {
            MutexLock lock(stateMutex_);
            // Taken out under the mutex and run after it is released: AuthStart can reach
            // DoInitTry, which locks stateMutex_ itself. The exchange also ensures the action runs
            // once.
            after = std::exchange(_afterSuccessAction, nullptr);
        }
        if (after) after();
        return;
    }
    LogHelper::Log([&] { return "code " + CodeText(code) + " msg " + text; });
    // The sign-in hears the failure, so the login waiting for this start-up goes with it:
    // the game is never told of a failure and then finds itself signed in.
    {
        WriterLock lock(_lock);
        _loginReq.reset();
        _loginReqByToken.reset();
    }
    // A login can wait in two places besides the stored requests: pending in the service, put
    // there by UserLogin, and as _afterSuccessAction, put there by AuthStart. Both are emptied
    // too, or a later successful attempt could still start it.
    CsdkChatConnService::Instance()->ClearPendingLogins();
    {
        MutexLock lock(stateMutex_);
        _afterSuccessAction = nullptr;
    }
    Call(authActions_, code, text, Profile{});
    // Must come before the retry is queued, since DoInitTry gives up when it finds the lock taken.
    _inInitLock.store(0);
    if (IsFinalStartUpCode(code) || startUpGeneration_.load() != generation) return;
    // Retried after a pause, on the worker, unless uninit or quit stopped the start-up.
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    // The count is checked twice, once when the pause ends on the main thread and once on the
    // worker, because a stop can fall between the two. With the default options the pause is 3
    // seconds; a stop after one second changes the count and the first check ends the retry.
    runtime::VSLoom::QueueOnMainThread(
        [weak, generation] {
            auto self = weak.lock();
            if (!self || self->startUpGeneration_.load() != generation) return;
            runtime::VSLoom::RunAsync([weak, generation] {
                auto holder = weak.lock();
                if (holder && holder->startUpGeneration_.load() == generation)
                    holder->DoInitTry(nullptr);
            });
        },
        static_cast<float>(options_.startUpRetrySeconds));
}

// --- login ------------------------------------------------------------------------------

void CsdkUserHolder::UserLogin(std::optional<CsdkUserLoginReq> request) {
    // An empty request ends here without an answer to the sign-in handlers; the warning appears
    // only with debug on.
    if (!request) {
        if (_isDebug.load()) engine::Debug::LogWarning("SetRoleLoginReq as null");
        return;
    }
    auto service = CsdkChatConnService::Instance();
    if (service->IsInit()) {
        // An older login still parked in the service must not start after this newer one.
        service->ClearPendingLogins();
        OnUserLogin(*request);
        return;
    }
    // After a final code no retry is coming, so a parked login would wait until the next
    // InitService. It is answered now instead.
    if (AnswerFinalStartUpFailure()) return;
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    service->SetPendingUserLogin(
        [weak](CsdkUserLoginReq req) {
            if (auto self = weak.lock()) self->OnUserLogin(req);
        },
        std::move(*request));
}

// Takes the same route as UserLogin, with the token request. It leaves _loginWay alone; that is
// set through SetLoginWay and decides which request IsLogin looks at.
void CsdkUserHolder::UserLoginByToken(std::optional<CsdkUserTokenLoginReq> request) {
    if (!request) {
        if (_isDebug.load()) engine::Debug::LogWarning("SetRoleLoginReq as null");
        return;
    }
    auto service = CsdkChatConnService::Instance();
    if (service->IsInit()) {
        service->ClearPendingLogins();
        OnUserLoginByToken(*request);
        return;
    }
    if (AnswerFinalStartUpFailure()) return;
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    service->SetPendingUserLoginByToken(
        [weak](CsdkUserTokenLoginReq req) {
            if (auto self = weak.lock()) self->OnUserLoginByToken(req);
        },
        std::move(*request));
}

// Call with _lock held for writing. The flag keeps a repeated login from adding the handlers
// twice. UserLoginOut removes the same four, so an event added here needs its removal there.
void CsdkUserHolder::SubscribeLoginEvents() {
    if (eventsSubscribed_) return;
    auto bus = VCEventCenter::Instance();
    bus->AddHandle(VCEventKeys::RealtimeConnHandler, onConn_);
    bus->AddHandle(VCEventKeys::ReveiceNotify, onNotify_);
    bus->AddHandle(VCEventKeys::RealtimePong, onPong_);
    bus->AddHandle(VCEventKeys::GetAllMessage, onGetAll_);
    eventsSubscribed_ = true;
}

void CsdkUserHolder::OnUserLogin(const CsdkUserLoginReq& request) {
    try {
        {
            WriterLock lock(_lock);
            _loginReq.reset();
            _loginReq.emplace(request);
            SubscribeLoginEvents();
        }
        LogHelper::Log([&] { return "[-5]UserLogin    loginReq->" + LoginText(request); });
        RegisterTick();
    } catch (const std::exception& e) {
        if (_isDebug.load())
            engine::Debug::LogWarning(std::string("RoleLogin as err: ") + e.what());
        return;
    }
    // The request must be stored by now, because AuthStart reads it back from the member. True
    // marks a login the game is waiting for: success starts the data services, failure releases
    // the login.
    AuthStart(true);
}

void CsdkUserHolder::OnUserLoginByToken(const CsdkUserTokenLoginReq& request) {
    try {
        {
            WriterLock lock(_lock);
            _loginReqByToken.reset();
            _loginReqByToken.emplace(request);
            SubscribeLoginEvents();
        }
        LogHelper::Log([&] { return "[-5]OnUserLoginByToken    loginReq->" + LoginText(request); });
        RegisterTick();
    } catch (const std::exception& e) {
        if (_isDebug.load())
            engine::Debug::LogWarning(std::string("OnUserLoginByToken as err: ") + e.what());
        return;
    }
    AuthStartByToken(true);
}

// Moves the two tick handlers to the current wrapper. The old registration is removed first even
// when the wrapper is the same one, so a second login does not leave the handlers attached twice.
// Without managers the old one is removed and nothing replaces it. The wrapper is called after
// stateMutex_ is released.
void CsdkUserHolder::RegisterTick() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    auto tick = managers ? managers->csdkChatConnTickWrapper : nullptr;
    std::shared_ptr<CsdkChatConnTickWrapper> previous;
    {
        MutexLock lock(stateMutex_);
        previous = std::exchange(registeredTick_, tick);
    }
    if (previous) {
        previous->RtoASyncActionRemove(onRto_);
        previous->PressureWatchRemove(onPressure_);
    }
    if (tick) {
        tick->RtoASyncActionAdd(onRto_);
        tick->PressureWatchAdd(onPressure_);
    }
}

// True as soon as a request is stored, before the server has accepted it. Only the request named
// by _loginWay counts: with RoleId set and just a token request held, this returns false while
// IsLoginByAuthCode returns true.
bool CsdkUserHolder::IsLogin() const {
    ReaderLock lock(_lock);
    return _loginWay.load() == LoginWay::RoleId ? _loginReq.has_value()
                                                : _loginReqByToken.has_value();
}

bool CsdkUserHolder::IsLoginByAuthCode() const {
    ReaderLock lock(_lock);
    return _loginReqByToken.has_value();
}

void CsdkUserHolder::UserRelease() {
    LogHelper::Log([] { return "Do release"; });
    bool held;
    {
        ReaderLock lock(_lock);
        held = _loginReq.has_value() || _loginReqByToken.has_value();
    }
    // Runs after the reader lock has ended, since UserLoginOut takes the same lock for writing and
    // would block on it. With no request held, nothing is logged out and the login count stays as
    // it is.
    if (held) UserLoginOut();
}

void CsdkUserHolder::UserLoginOut() {
    std::shared_ptr<CsdkChatConnTickWrapper> tick;
    {
        MutexLock lock(stateMutex_);
        // The exchange leaves null behind, so of two logouts only one stops and detaches the
        // wrapper.
        tick = std::exchange(registeredTick_, nullptr);
    }
    if (tick) {
        tick->StopRto();
        // A reconnect or re-authentication still waiting belongs to this login.
        tick->OaoCancel();
        tick->RtoASyncActionRemove(onRto_);
        tick->PressureWatchRemove(onPressure_);
    }
    bool wasLoggedIn;
    {
        WriterLock lock(_lock);
        // A failed start-up clears the requests but leaves the event handlers attached, so the
        // subscription flag counts as a login to be ended as well.
        wasLoggedIn = _loginReq.has_value() || _loginReqByToken.has_value() || eventsSubscribed_;
        _loginReq.reset();
        _loginReqByToken.reset();
        if (eventsSubscribed_) {
            auto bus = VCEventCenter::Instance();
            bus->RemoveHandle(VCEventKeys::RealtimeConnHandler, onConn_);
            bus->RemoveHandle(VCEventKeys::ReveiceNotify, onNotify_);
            bus->RemoveHandle(VCEventKeys::RealtimePong, onPong_);
            bus->RemoveHandle(VCEventKeys::GetAllMessage, onGetAll_);
            eventsSubscribed_ = false;
        }
    }
    // An authentication still under way captured the old count and will be recognised as late when
    // its answer arrives.
    ++loginGeneration_;
    // Announced with _lock released, so a watcher may call IsLogin or log in again. A logout with
    // nothing held stays silent.
    if (wasLoggedIn) SetStatus(CsdkChatUserStatus::Logout);
}

void CsdkUserHolder::ReqAuthCodeByCsdkServer(const CsdkUserReqAuthCodeArg& arg,
                                             CsdkUserDelegateProxy::AuthTokenSlot::Ticket ticket) {
    auto auth = AuthMrg();
    if (!auth) {
        CsdkUserDelegateProxy::NotifyRequestAuthToken(ticket, CsdkChatCode::CODE_ERROR,
                                                      "not use Init before ApiReq", "", "");
        return;
    }
    // The callback captures the ticket and not the holder, so the answer still reaches the slot if
    // the holder is gone by then.
    auth->ReqAuthCode(
        arg, [ticket](CsdkChatCode code, std::string msg, std::string authCode, std::string uid) {
            CsdkUserDelegateProxy::NotifyRequestAuthToken(ticket, code, std::move(msg),
                                                          std::move(authCode), std::move(uid));
        });
}

// --- authentication ---------------------------------------------------------------------

void CsdkUserHolder::AuthStart(bool first) {
    // With the service down, this call hands itself to DoInitTry with the same first value and
    // runs again from the top once start-up succeeds.
    if (!CsdkChatConnService::Instance()->IsInit()) {
        std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
        DoInitTry([weak, first] {
            if (auto self = weak.lock()) self->AuthStart(first);
        });
        return;
    }
    // A copy is taken under the reader lock, so a logout on another thread can clear the member
    // while the arguments are being built.
    const std::optional<CsdkUserLoginReq> request = [this] {
        ReaderLock lock(_lock);
        return _loginReq;
    }();
    // Reached when the login was released or cleared while this call was waiting. The status
    // becomes OffLine and a kick-off is sent; the sign-in handlers are not called from here.
    if (!request) return CutMustOutFail(CsdkChatCode::CODE_FAIL, "loginReq is null");
    LogHelper::Log([&] { return std::string("isFirst ") + (first ? "true" : "false"); });
    SetStatus(CsdkChatUserStatus::Linking);
    CsdkChatConnAuthArgs args(request->ServerID, request->RoleID);
    // Optional fields are set only when filled, which leaves the argument object's own defaults in
    // place for empty ones. FriendshipVersion is passed on as it is.
    if (!request->RoleName.empty()) args.SetRoleName(request->RoleName);
    args.FriendshipVersion = request->FriendshipVersion;
    if (!request->AvatarUrl.empty()) args.AvatarUrl = request->AvatarUrl;
    if (!request->Extra.empty()) args.Extra = CsdkMap<std::string>(request->Extra);
    // Read before the request goes out, so a logout during authentication shows up as a different
    // count in OnLoginAnswer.
    const uint64_t login = loginGeneration_.load();
    auto auth = AuthMrg();
    // Sent through OnLoginAnswer like a server failure, so a first login is released and answered,
    // and a repeated one is scheduled again.
    if (!auth) {
        return OnLoginAnswer(first, login, CsdkChatCode::CODE_ERROR,
                             "CsdkChatConnAuthMrg is not available", nullptr);
    }
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    auth->Login(&args, [weak, first, login](CsdkChatCode code, std::string text, Profile profile) {
        if (auto self = weak.lock()) self->OnLoginAnswer(first, login, code, text, profile);
    });
}

void CsdkUserHolder::AuthStartByToken(bool first) {
    // Same steps as AuthStart, but on the token request: AuthCode takes the place of RoleID, and
    // no role name is passed. Both end in OnLoginAnswer.
    if (!CsdkChatConnService::Instance()->IsInit()) {
        std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
        DoInitTry([weak, first] {
            if (auto self = weak.lock()) self->AuthStartByToken(first);
        });
        return;
    }
    const std::optional<CsdkUserTokenLoginReq> request = [this] {
        ReaderLock lock(_lock);
        return _loginReqByToken;
    }();
    if (!request) return CutMustOutFail(CsdkChatCode::CODE_FAIL, "loginReq is null");
    LogHelper::Log([&] { return std::string("isFirst ") + (first ? "true" : "false"); });
    SetStatus(CsdkChatUserStatus::Linking);
    CsdkChatConnAuthTokenArgs args(request->ServerID, request->AuthCode);
    args.FriendshipVersion = request->FriendshipVersion;
    if (!request->AvatarUrl.empty()) args.AvatarUrl = request->AvatarUrl;
    if (!request->Extra.empty()) args.Extra = CsdkMap<std::string>(request->Extra);
    const uint64_t login = loginGeneration_.load();
    auto auth = AuthMrg();
    if (!auth) {
        return OnLoginAnswer(first, login, CsdkChatCode::CODE_ERROR,
                             "CsdkChatConnAuthMrg is not available", nullptr);
    }
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    auth->LoginByToken(&args,
                       [weak, first, login](CsdkChatCode code, std::string text, Profile profile) {
                           if (auto self = weak.lock())
                               self->OnLoginAnswer(first, login, code, text, profile);
                       });
}

// Sorts the answer of either login way. If UserLoginOut raised the count from 4 to 5 meanwhile, an
// answer carrying 4 is late and starts nothing, whatever its code. Otherwise success goes on, a
// failed first login is released and reported, and a failed repeat is tried again.
void CsdkUserHolder::OnLoginAnswer(bool first, uint64_t login, CsdkChatCode code,
                                   const std::string& text, const Profile& profile) {
    LogHelper::Log([&] {
        return std::string("isFirst ") + (first ? "true" : "false") + " code " + CodeText(code) +
               " msg " + text;
    });
    if (loginGeneration_.load() != login) {
        // Released while it was authenticating: nothing starts; the sign-in still hears once.
        if (first)
            Call(authActions_, CsdkChatCode::CODE_ERROR,
                 std::string("login was released before it was authenticated"), Profile{});
        return;
    }
    if (code == CsdkChatCode::CODE_SUCCEED) return LoginAuthSuccess(first, profile);
    if (first) {
        // Released before the handlers run: a handler may log in again at once, and a release
        // after it would wipe out that new login.
        UserRelease();
        Call(authActions_, code, text, profile);
        return;
    }
    // The request and handlers are kept and the sign-in handlers hear nothing. The login count
    // goes along so that a logout cancels the wait.
    ReAuthByOao(code, 0, login);
}

void CsdkUserHolder::LoginAuthSuccess(bool first, const Profile& profile) {
    ++_pingSeq;
    auto connect = Connect();
    // A repeated authentication finds the data services already started by the first, so only the
    // realtime connection is opened again.
    if (!first) {
        if (connect) connect->Connect();
        return;
    }
    LogHelper::Log([] { return "isFirst true"; });
    // Both are checked before any data service starts, because the profile is read below and the
    // connection is opened last. With a profile but no connection the text is "Init DB error err:
    // no realtime connection"; with both missing it names the profile.
    if (!profile || !connect) {
        const std::string text = std::string("Init DB error err: ") +
                                 (profile ? "no realtime connection" : "userProfile is null");
        if (_isDebug.load()) engine::Debug::LogWarning(text);
        CutMustOutFail(CsdkChatCode::CODE_PANIC_LOCAL_DB, text);
        Call(authActions_, CsdkChatCode::CODE_PANIC_LOCAL_DB, text, Profile{});
        return;
    }
    LogHelper::Log([] { return "init user db success"; });
    // The services are started and given the profile before the sign-in handlers hear of success
    // and before the connection opens. A handler can therefore use them at once, and realtime
    // events meet services that have been started.
    auto antispam = CsdkAntispamDataService::Instance();
    antispam->InitLoadAntispamData();
    auto hub = CsdkDataService::Instance();
    hub->OnStart();
    auto relationship = CsdkRelationshipDataService::Instance();
    relationship->OnStart();
    antispam->OnStart();
    antispam->AsyncMsgShieldFromRemote();
    relationship->FetchFriendNewList();
    hub->UpdateSelfProfile(profile);
    // Two identifiers are in play: the hub is keyed by ChatUserMark(), the read-sequence store by
    // uid. They are not interchangeable here.
    hub->SetLocalUserUid(profile->ChatUserMark());
    CsdkConversationReadSeqStroage::Init(profile->uid);
    CsdkConversationReadSeqStroage::Load(profile->uid);
    // Comes before Connect, so the game hears of the login before this connection can raise an
    // event.
    Call(authActions_, CsdkChatCode::CODE_SUCCEED, std::string(), profile);
    connect->Connect();
}

// Sets OffLine, not Logout: the stored request and the handlers stay. The status is changed before
// the kick-off goes out, so a receiver reading UserStatus() sees OffLine. Sign-in handlers are not
// told here; LoginAuthSuccess calls them itself.
void CsdkUserHolder::CutMustOutFail(CsdkChatCode code, const std::string& text) {
    LogHelper::Log([&] { return "code " + CodeText(code) + ", msg " + text; });
    SetStatus(CsdkChatUserStatus::OffLine);
    SendKickOff(code, "cut CutMustOutFail by code " + CodeText(code) + " msg " + text);
}

void CsdkUserHolder::SendKickOff(CsdkChatCode code, const std::string& text) {
    VCEventCenter::Instance()->Send(VCEventKeys::SYSTEM_OnKicOff, code, text);
}

// --- own profile ------------------------------------------------------------------------

void CsdkUserHolder::UpdateMyProfile(Profile profile,
                                     CsdkUserMrgDelegateProxy::ProfileSlot::Ticket ticket) {
    // Every answer sent here goes two ways, to the registered profile handlers and to the
    // request's own ticket. If both the manager and the profile are missing, the text names the
    // manager.
    auto users = UserMrg();
    if (!users || !profile) {
        const std::string text = users ? "userprofile is null" : "CsdkChatUserMrg is not available";
        Call(selfProfileActions_, CsdkChatCode::CODE_ERROR, profile, text);
        CsdkUserMrgDelegateProxy::NotifyMyProfileUpdate(ticket, CsdkChatCode::CODE_ERROR, text,
                                                        profile);
        return;
    }
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    // The profile is passed twice: as the content to send, and as the last argument, which comes
    // back as extra and tells the callback which profile this answer is for.
    users->UpdateUserProfile(
        *profile, "CsdkUserHolder.UpdateMyProfile",
        [weak, ticket](CsdkChatCode code, std::string msg, auto resp, auto, std::any extra) {
            LogHelper::LogTrack([&] {
                return "[17]------ CsdkUserHolder.UpdateMyProfile=> code:" + CodeText(code) +
                       " | msg:" + msg + " |resp:" + (resp ? resp->ShortDebugString() : "") +
                       " | extra:";
            });
            auto self = weak.lock();
            // The pointer form of any_cast gives null for another type instead of throwing, so the
            // test below covers that case too.
            const Profile* sent = std::any_cast<Profile>(&extra);
            if (!self || !sent || !*sent) {
                LogHelper::LogError([] { return "muse use CsdkChatUserProfile"; });
                return;
            }
            Call(self->selfProfileActions_, code, *sent, msg);
            // The hub takes the new profile only on success, and before the ticket is answered, so
            // whoever reads the hub on that answer finds it updated. The profile handlers above
            // run earlier than this.
            if (code == CsdkChatCode::CODE_SUCCEED)
                CsdkDataService::Instance()->UpdateSelfProfile(*sent);
            CsdkUserMrgDelegateProxy::NotifyMyProfileUpdate(ticket, code, msg, *sent);
        },
        profile);
}

void CsdkUserHolder::UpdateMyExtra(const CsdkMap<std::string>& extra, ExtraCallback callback) {
    auto users = UserMrg();
    if (!users) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, "CsdkChatUserMrg is not available");
        return;
    }
    // Only extra is filled in this temporary profile; the other fields keep their defaults. The
    // callback is captured by value and the holder not at all, so the answer does not depend on
    // the holder still existing.
    CsdkChatProfile profile;
    profile.extra = CsdkMap<std::string>(extra);
    users->UpdateUserExtra(
        &profile, [callback](CsdkChatCode code, std::string msg, auto resp, auto, std::any) {
            LogHelper::LogTrack([&] {
                return "------ CsdkUserHolder.UpdateMyExtra=> code:" + CodeText(code) +
                       " | msg:" + msg + " |resp:" + (resp ? resp->ShortDebugString() : "") +
                       " | extra:";
            });
            if (callback) callback(code, msg);
        });
}

// Differs from UpdateMyExtra in the manager call, OverwriteUserExtra, and in the log text; the
// error answer and the callback rules are the same.
void CsdkUserHolder::OverWriteMyExtra(const CsdkMap<std::string>& extra, ExtraCallback callback) {
    auto users = UserMrg();
    if (!users) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, "CsdkChatUserMrg is not available");
        return;
    }
    CsdkChatProfile profile;
    profile.extra = CsdkMap<std::string>(extra);
    users->OverwriteUserExtra(
        &profile, [callback](CsdkChatCode code, std::string msg, auto resp, auto, std::any) {
            LogHelper::LogTrack([&] {
                return "------ CsdkUserHolder.OverWriteMyExtra=> code:" + CodeText(code) +
                       " | msg:" + msg + " |resp:" + (resp ? resp->ShortDebugString() : "") +
                       " | extra:";
            });
            if (callback) callback(code, msg);
        });
}

// --- actions for the game ---------------------------------------------------------------

void CsdkUserHolder::PopOnLineAfterBiz(const std::string& mark, Action action) {
    // An empty mark is ignored, and a mark holds one action: storing under "a" twice before the
    // run leaves only the second.
    if (mark.empty()) return;
    MutexLock lock(stateMutex_);
    _onlineAfterBiz[mark] = std::move(action);
}

void CsdkUserHolder::DoOnLineAfterBiz() {
    // Works from a snapshot of the marks, in the map's sorted order. With "a" and "b" waiting, an
    // action that stores "a" again while "a" runs leaves it for the next call, and one that calls
    // DoCleanOnLineAfter makes the lookup of "b" fail, so it is skipped.
    std::vector<std::string> marks;
    {
        MutexLock lock(stateMutex_);
        for (const auto& [mark, action] : _onlineAfterBiz) marks.push_back(mark);
    }
    for (const auto& mark : marks) {
        Action action;
        {
            MutexLock lock(stateMutex_);
            auto it = _onlineAfterBiz.find(mark);
            if (it == _onlineAfterBiz.end()) continue;
            // Taken out and erased before it runs, so it runs once even if two threads are here.
            // The mutex is released by then, because the action may call PopOnLineAfterBiz, which
            // locks it.
            action = std::move(it->second);
            _onlineAfterBiz.erase(it);
        }
        if (action) action();
    }
}

// Drops the waiting actions without running them; one already taken out by DoOnLineAfterBiz still
// runs.
void CsdkUserHolder::DoCleanOnLineAfter() {
    MutexLock lock(stateMutex_);
    _onlineAfterBiz.clear();
}

}  // namespace vorn::chat
