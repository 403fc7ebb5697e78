/*
 * Runs the life of the chat SDK behind one facade. Init checks the arguments, prepares threads and
 * event bus and starts the user holder's service, whose result arrives in OnUserHolderInitAction
 * as a status. The modules sit in one bundle that the getters read under mutex_ and that an uninit
 * replaces with a smaller one. Uninit signs the user out and then tears down on the main thread,
 * while an Init made in the meantime waits for its end. A kick-off and a quit share the release of
 * the session through RecycleSdkResource.
 */
#include "chat/sdk/facade/CsdkChat.h"

#include <sstream>

#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/relationship/CsdkRelationshipDataService.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDp.h"
#include "chat/foundation/slots/CsdkMsgDelegateProxy.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "chat/foundation/slots/CsdkVoiceDelegateProxy.h"
#include "chat/foundation/utils/ChatTime.h"
#include "chat/sdk/events/CsdkChatUIEventProxy.h"
#include "chat/sdk/facade/CsdkChatVersion.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "chat/sdk/modules/CsdkAntispam.h"
#include "chat/sdk/modules/CsdkCallBack.h"
#include "chat/sdk/modules/CsdkChatRoom.h"
#include "chat/sdk/modules/CsdkClean.h"
#include "chat/sdk/modules/CsdkGroup.h"
#include "chat/sdk/modules/CsdkMsgHistory.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/modules/CsdkMsgSend.h"
#include "chat/sdk/modules/CsdkNewTranslate.h"
#include "chat/sdk/modules/CsdkNotifySystem.h"
#include "chat/sdk/modules/CsdkRecentConversation.h"
#include "chat/sdk/modules/CsdkRelationship.h"
#include "chat/sdk/modules/CsdkSecurity.h"
#include "chat/sdk/modules/CsdkSysSettings.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "chat/sdk/modules/CsdkUserProfile.h"
#include "chat/sdk/voice/CsdkChatVoiceMrg.h"
#include "chat/sdk/voice/CsdkVoicePrototype.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/platform/VPlatformPath.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::chat {

// The modules as one unit. A bundle is filled completely before it is put into modules_ and isn't
// changed afterwards, so a reader's snapshot stays consistent without the lock, and a module that
// someone still holds outlives the swap.
struct CsdkChat::Modules {
    std::shared_ptr<CsdkSecurity> security;
    std::shared_ptr<CsdkSysSettings> sysSettings;
    std::shared_ptr<CsdkUser> user;
    std::shared_ptr<CsdkUserProfile> userProfile;
    std::shared_ptr<CsdkRecentConversation> recentConversation;
    std::shared_ptr<CsdkMsgSend> msgSend;
    std::shared_ptr<CsdkMsgObserve> msgObserve;
    std::shared_ptr<CsdkMsgHistory> msgHistory;
    std::shared_ptr<CsdkNotifySystem> notifySystem;
    std::shared_ptr<CsdkRelationship> relationship;
    std::shared_ptr<CsdkGroup> group;
    std::shared_ptr<CsdkChatRoom> chatRoom;
    std::shared_ptr<CsdkAntispam> antispam;
    std::shared_ptr<CsdkNewTranslate> newTranslate;
    std::shared_ptr<CsdkClean> csdkClean;
    std::shared_ptr<CsdkCallBack> csdkCallBack;
};

namespace {

std::string ThreadText(std::thread::id id) {
    std::ostringstream out;
    out << id;
    return out.str();
}

}  // namespace

CsdkChat::CsdkChat()
    : _userHolder(std::make_shared<CsdkUserHolder>()),
      _uiEventProxy(
          std::make_shared<CsdkChatUIEventProxy>([](CsdkChatCode code, const std::string& text) {
              // The facade is looked up when the event comes, since no weak pointer to it can be
              // had inside its own constructor.
              CsdkChat::Instance()->DoSystemKickoff(code, text);
          })),
      onHolderInit_(this, &CsdkChat::OnUserHolderInitAction) {
    // Kick-offs are heard from here on, before any Init.
    _uiEventProxy->Awake();
}

CsdkChat::~CsdkChat() = default;

// weak_from_this() gives an empty pointer until a shared_ptr owns the object, so CsdkUser could
// not be given its link to the facade from the constructor.
void CsdkChat::OnSingletonInit() {
    // Made once the facade is shared: a module that outlives it (a sign-out still on its way)
    // holds it weakly.
    InitChildModule();
    runtime::ThreadActionWorker::Init();
}

std::string CsdkChat::SetVersion() {
    return CsdkChatVersion::SDKVersionMark;
}

void CsdkChat::Dispose() {
    VSdkSingleton::Dispose();
    LogHelper::Log([] { return "Dispose at time: " + ChatTime::LocalNow().ToText(); });
    // The lock covers the voice agency, the one thing dropped here besides the base class's own
    // work. The session is released by a quit or an uninit.
    MutexLock lock(mutex_);
    _agency.reset();
}

// Builds a whole new bundle. It runs when the singleton is set up and again from Init when an
// uninit has left the bundle without a user module.
void CsdkChat::InitChildModule() {
    auto m = std::make_shared<Modules>();
    m->security = std::make_shared<CsdkSecurity>();
    m->sysSettings = std::make_shared<CsdkSysSettings>(this);
    // Takes a weak pointer where the other modules take plain `this`, because a sign-out may
    // finish after the facade is gone.
    m->user = std::make_shared<CsdkUser>(weak_from_this(), _userHolder);
    m->userProfile = std::make_shared<CsdkUserProfile>(this, _userHolder);
    m->recentConversation = std::make_shared<CsdkRecentConversation>(this);
    m->msgSend = std::make_shared<CsdkMsgSend>(this);
    m->msgObserve = std::make_shared<CsdkMsgObserve>(this);
    m->msgHistory = std::make_shared<CsdkMsgHistory>(this);
    m->notifySystem = std::make_shared<CsdkNotifySystem>(this);
    m->relationship = std::make_shared<CsdkRelationship>(this);
    m->group = std::make_shared<CsdkGroup>(this);
    m->chatRoom = std::make_shared<CsdkChatRoom>(this);
    m->antispam = std::make_shared<CsdkAntispam>(this);
    m->newTranslate = std::make_shared<CsdkNewTranslate>();
    m->csdkClean = std::make_shared<CsdkClean>();
    m->csdkCallBack = std::make_shared<CsdkCallBack>();
    // Held weakly, so the holder's action doesn't keep the module alive; messages that come after
    // it is gone are dropped.
    std::weak_ptr<CsdkCallBack> callBack = m->csdkCallBack;
    _userHolder->SetAllMessageAction([callBack](CsdkChatCode code, std::string text) {
        if (auto cb = callBack.lock()) cb->Notify(code, text);
    });
    // Locked for the swap alone. The constructors above run unlocked and may therefore call the
    // getters, which still see the previous bundle.
    MutexLock lock(mutex_);
    modules_ = std::move(m);
}

// Copies the pointer under the lock; the bundle behind it can then be read without it.
std::shared_ptr<const CsdkChat::Modules> CsdkChat::ModulesNow() const {
    MutexLock lock(mutex_);
    return modules_;
}

// Defines one getter per module. The result is shared, so it stays valid through an uninit, and it
// is null when the current bundle lacks the module, so callers have to test it.
#define VORN_MODULE_GETTER(Type, Name, field)      \
    std::shared_ptr<Type> CsdkChat::Name() const { \
        auto m = ModulesNow();                     \
        return m ? m->field : nullptr;             \
    }
VORN_MODULE_GETTER(CsdkSysSettings, SysSettings, sysSettings)
VORN_MODULE_GETTER(CsdkUser, User, user)
VORN_MODULE_GETTER(CsdkUserProfile, UserProfile, userProfile)
VORN_MODULE_GETTER(CsdkRecentConversation, RecentConversation, recentConversation)
VORN_MODULE_GETTER(CsdkMsgSend, MsgSend, msgSend)
VORN_MODULE_GETTER(CsdkMsgObserve, MsgObserve, msgObserve)
VORN_MODULE_GETTER(CsdkMsgHistory, MsgHistory, msgHistory)
VORN_MODULE_GETTER(CsdkNotifySystem, NotifySystem, notifySystem)
VORN_MODULE_GETTER(CsdkRelationship, Relationship, relationship)
VORN_MODULE_GETTER(CsdkAntispam, Antispam, antispam)
VORN_MODULE_GETTER(CsdkGroup, Group, group)
VORN_MODULE_GETTER(CsdkChatRoom, ChatRoom, chatRoom)
VORN_MODULE_GETTER(CsdkSecurity, Security, security)
VORN_MODULE_GETTER(CsdkNewTranslate, NewTranslate, newTranslate)
VORN_MODULE_GETTER(CsdkClean, Clean, csdkClean)
VORN_MODULE_GETTER(CsdkCallBack, CallBack, csdkCallBack)
#undef VORN_MODULE_GETTER

void CsdkChat::LifecycleKickOff(CsdkChatSystemKickOff kickOff) {
    VORN_MAIN_THREAD_ONLY("CsdkChat::LifecycleKickOff");
    MutexLock lock(mutex_);
    // Replaces an earlier callback. The lock is needed because DoSystemKickoff reads it from an
    // async task.
    ONCsdkChatSystemKickOff = std::move(kickOff);
}

// Drops the game's callbacks but leaves connection and session as they are; the quit handler ends
// those.
void CsdkChat::OnLifecycleDestroy() {
    VORN_MAIN_THREAD_ONLY("CsdkChat::OnLifecycleDestroy");
    CleanAllDelegate();
}

std::string CsdkChat::VersionInfo() const {
    std::string text = std::string("SDK Version:") + CsdkChatVersion::SDKVersionMark;
    const std::string server = CsdkStaticSetting::VersionServerMark();
    // The server line is left out as long as no server mark is known.
    if (!server.empty()) text += "\nServer Api: " + server;
    text += "\nEngine: " + engine::Application::version();
    return text;
}

std::string CsdkChat::VersionResource() const {
    return CsdkChatVersion::SDKResourceMark;
}

void CsdkChat::SetDebug(bool on) {
    LogHelper::SetDebug(on);
    CsdkChatConnService::Instance()->SetDebug(on);
}

void CsdkChat::ClientInitWatcherAdd(const CsdkClientDelegateProxy::ClientInitStatus& watcher) {
    CsdkClientDelegateProxy::ChatInitStatusChangeAdd(watcher);
}

void CsdkChat::ClientInitWatcherRemove(const CsdkClientDelegateProxy::ClientInitStatus& watcher) {
    CsdkClientDelegateProxy::ChatInitStatusChangeRemove(watcher);
}

void CsdkChat::SetStatus(CsdkChatInitStatus status) {
    // Stored before the watchers are told, so one that asks for the status gets the new value.
    _nowInitStatus.store(status);
    CsdkClientDelegateProxy::ChatInitStatusChangeNotify(status);
}

// True means this Init has been dealt with: either parked as the one that waits, or refused. If A
// and then B call Init during an uninit, A is parked without an answer, B hears
// CODE_OPERATION_TOO_FREQUENTLY at once, and A runs after the teardown. The refusal is called
// after the lock is released, so the callback may use the facade again.
bool CsdkChat::DeferInitDuringUninit(const CsdkChatInitArgs& args, const OnInit& callback) {
    {
        MutexLock lock(mutex_);
        if (uninitsRunning_ == 0) return false;
        if (!initAfterUninit_) {
            initAfterUninit_ = DeferredInit{args, callback};
            return true;
        }
    }
    // The init that waits keeps its callback; only the new caller hears.
    if (callback)
        callback(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, "no need to repeat initialization");
    return true;
}

void CsdkChat::Init(const CsdkChatInitArgs& args, OnInit callback) {
    VORN_MAIN_THREAD_ONLY("CsdkChat::Init");
    // Answering "already initialized" now would be untrue once the uninit has dropped the
    // modules.
    if (DeferInitDuringUninit(args, callback)) return;
    // After a start-up that ended on a final code the SDK is not really started: this init
    // runs the start-up again rather than answer a success that did not happen.
    if (_isInit.load() && !_userHolder->FinalStartUpFailure()) {
        if (callback) callback(CsdkChatCode::CODE_SUCCEED, "already initialized");
        return;
    }
    // The first missing value wins: with both ProductId and HttpHost empty the caller hears about
    // ProductId. The check stands before the init lock is taken, so a refusal has nothing to
    // release.
    const char* missing = args.ProductId.empty()    ? "ProductId is empty"
                          : args.ProductKey.empty() ? "ProductKey is empty"
                          : args.HttpHost.empty()   ? "HttpHost is empty"
                                                    : nullptr;
    if (missing) {
        if (callback) callback(CsdkChatCode::CODE_PARAMS_INVALID, missing);
        return;
    }
    // After an uninit the bundle exists but has no user module, so both cases are tested.
    if (auto m = ModulesNow(); !m || !m->user) InitChildModule();
    // exchange returns the old value: 0 means this call now holds the lock, 1 that another init
    // does. It is released at the end of Init or by an Uninit.
    if (_inInitLock.exchange(1) == 1) {
        // The running init keeps its own callback; only the new caller hears.
        if (callback)
            callback(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY,
                     "no need to repeat initialization");
        return;
    }
    // Registered before the service starts, so a quick result finds its callback.
    CsdkClientDelegateProxy::SetONInit(callback);
    // Set without telling the watchers; they hear it from SetStatus once the service has been
    // started.
    _nowInitStatus.store(CsdkChatInitStatus::PreInit);
    InitThreadCheck();
    // An accepted init after an uninit arms the quit clean-up and the kick-off again.
    _inAppQuit.store(0);
    _uiEventProxy->RestoreKickOff();

    CsdkChatConnInitArgs connArgs(args.ProductId, args.ProductKey);
    connArgs.SetHttpUrl(args.ServiceUrl());
    if (auto settings = SysSettings()) settings->UpdateChatInitArgs(args);
    // Also has to come before InitService, or an early result would go unheard.
    _userHolder->IntiActionAdd(onHolderInit_);
    LogHelper::Log([] { return "BizInit"; });
    _userHolder->InitService(connArgs);

    // Says that the start-up was begun, not that it succeeded; the outcome is told through the
    // status.
    _isInit.store(true);
    SetStatus(CsdkChatInitStatus::PreInit);
    _inInitLock.store(0);
}

// The first part runs for each accepted Init, because an uninit disposes of the loom and the quit
// clean-up silences the bus. The part after the flag check is done for the first Init alone.
void CsdkChat::InitThreadCheck() {
    runtime::VSLoom::Initialize();
    auto bus = VCEventCenter::Instance();
    bus->CloseSendSilent();
    bus->SetDebugMode(_isDebug);
    if (!_notThreadInit.load()) return;
    // The thread of the first Init becomes the one CheckThreadId compares with.
    _mainThreadId.store(std::this_thread::get_id());
    runtime::VPlatformPath::InitPath();
    CsdkStaticSetting::DimVersionMark(engine::Application::version(),
                                      CsdkChatVersion::SDKVersionMark,
                                      CsdkChatVersion::SDKResourceMark);
    runtime::VornDTimerGlobalMrg::Instance()->InitMainThread();
    _notThreadInit.store(false);
}

// Sorts the holder's code into three results: CODE_SUCCEED gives InitSuccess, CODE_FAIL gives
// InitError, and any other code, such as CODE_PARAMS_INVALID, gives InitFail.
void CsdkChat::OnUserHolderInitAction(const CsdkChatCode& code, const std::string& /*text*/) {
    CsdkChatInitStatus status;
    if (code == CsdkChatCode::CODE_SUCCEED) {
        LogHelper::LogTrack([] { return "[Init] Init Sucess!!!"; });
        LogHelper::Log([] { return "init success"; });
        status = CsdkChatInitStatus::InitSuccess;
    } else if (code == CsdkChatCode::CODE_FAIL) {
        status = CsdkChatInitStatus::InitError;
    } else {
        status = CsdkChatInitStatus::InitFail;
    }
    SetStatus(status);
}

// True means that the call must not go ahead. The conditions are tested in the order a user meets
// them, so before Init the reason is the missing Init, even if login and online were asked for
// too.
bool CsdkChat::CheckUserStatus(bool checkLogin, bool checkOnline) const {
    const char* reason = nullptr;
    if (!_isInit.load())
        reason = "Csdk: must init success, then use";
    else if (checkLogin && !_userHolder->IsLogin())
        reason = "Csdk: must login, then use";
    else if (checkOnline && _userHolder->UserStatus() != CsdkChatUserStatus::Online)
        reason = "Csdk: must use in online";
    if (!reason) return false;
    LogHelper::LogTrack([reason] { return std::string(reason); });
    return true;
}

// The counterpart is in RecycleSdkResource, which takes the message handler off again.
void CsdkChat::WhenUserLogIn() {
    _uiEventProxy->OnAddHandler();
}

void CsdkChat::WarningInit() const {
    if (!_isInit.load() && _isDebug) engine::Debug::LogWarning("Csdk: must Init, then use");
}

// As with CheckUserStatus, true is the bad case: the caller is on another thread than the recorded
// one.
bool CsdkChat::CheckThreadId() {
    const auto recorded = _mainThreadId.load();
    const auto now = std::this_thread::get_id();
    if (now == recorded) return false;
    engine::Debug::LogWarning("Csdk: must in same thread id, now thread Id is: " + ThreadText(now) +
                              " Init Thread Id is: " + ThreadText(recorded));
    return true;
}

void CsdkChat::VoiceAgency(std::shared_ptr<CsdkVoicePrototype> agency) {
    MutexLock lock(mutex_);
    _agency = std::move(agency);
}

std::shared_ptr<CsdkVoicePrototype> CsdkChat::CsdkVoiceAgency() const {
    MutexLock lock(mutex_);
    return _agency;
}

// Moves the work into an async task, so the event's sender isn't held up by the release. The task
// holds the facade weakly and does nothing if it is gone by then.
void CsdkChat::DoSystemKickoff(CsdkChatCode code, const std::string& text) {
    std::weak_ptr<CsdkChat> weak = std::static_pointer_cast<CsdkChat>(Instance());
    runtime::VSLoom::RunAsync([weak, code, text] {
        auto self = weak.lock();
        if (!self) return;
        self->_userHolder->UserRelease();
        auto managers = CsdkChatConnService::Instance()->Managers();
        // Both pointers are tested, as the connection service may have no managers at this point.
        if (managers && managers->csdkChatConnAuthMrg) managers->csdkChatConnAuthMrg->KickOff();
        CsdkChatSystemKickOff kickOff;
        {
            MutexLock lock(self->mutex_);
            // Copied under the lock and called later without it, so the game's handler may itself
            // call LifecycleKickOff.
            kickOff = self->ONCsdkChatSystemKickOff;
        }
        // Queued, not awaited: the game may hear of the kick-off before the release below has
        // finished.
        runtime::VSLoom::QueueOnMainThread([kickOff, code, text] {
            // Voice goes down on the main thread, as at sign-out.
            CsdkChatVoiceMrg::Instance()->ProxyUnInit();
            if (kickOff) kickOff(code, text);
        });
        self->RecycleSdkResource();
    });
}

// Ends the session but keeps the modules, the init flag and the kick-off subscription, so a
// kick-off doesn't undo Init. User() is null after an uninit, hence the test.
void CsdkChat::RecycleSdkResource() {
    LogHelper::Log([] { return "Do release"; });
    if (auto user = User()) user->DropUserProfile();
    ReleaseSessionServices();
    _uiEventProxy->OnRemoveHandler();
}

void CsdkChat::ReleaseSessionServices() {
    // Realtime is disconnected before the data services it feeds are disposed of.
    DisconnectAll();
    CsdkAntispamDataService::Instance()->Dispose();
    CsdkRelationshipDataService::Instance()->Dispose();
    LogHelper::Log([] { return "Do release"; });
    CsdkDataService::Instance()->Dispose();
    LogHelper::Log([] { return "Do CsdkDataService"; });
    LogHelper::Log([] { return "Do CsdkChatDB"; });
}

void CsdkChat::DisconnectAll() {
    if (auto connect = CsdkChatConnService::Instance()->ConnectMrg()) connect->DisConnectRealtime();
}

// Empties static slots shared by the whole process, so the game has to register its handlers again
// afterwards. Watchers of the init status, held by CsdkClientDelegateProxy, are not among them.
void CsdkChat::CleanAllDelegate() {
    CsdkMsgObserverDp::CleanDelegate();
    CsdkMsgSendDp::CleanDelegate();
    CsdkVoiceDelegateProxy::CleanDelegate();
    CsdkGroupDelegateProxy::CleanDelegate();
    CsdkChatRoomDp::CleanDelegate();
    CsdkMsgDelegateProxy::CleanDelegate();
    CsdkFriendDelegateProxy::CleanDelegate();
    CsdkUserDelegateProxy::CleanDelegate();
    CsdkUserMrgDelegateProxy::CleanDelegate();
    CsdkRecentConversationDp::CleanDelegate();
    // The relationship and group slots go too, so no game callback outlives the SDK.
    CsdkRelationshipDp::CleanDelegate();
    CsdkGroupDp::CleanDelegate();
}

void CsdkChat::OnLifecycleApplicationQuit() {
    VORN_MAIN_THREAD_ONLY("CsdkChat::OnLifecycleApplicationQuit");
    // The clean-up can be asked for by the application's quit and by FinishUninit. The first
    // caller does it and later ones return, until an accepted Init sets the flag back to 0.
    if (_inAppQuit.exchange(1) == 1) return;
    // Goes first, so a late kick-off doesn't start a second release during this one.
    _uiEventProxy->ApplicationQuit();
    _userHolder->StopStartUpRetries();
    if (auto timers = runtime::VornDTimerGlobalMrg::Existing()) timers->Dispose();
    runtime::VornDTimerGlobalMrg::Release();
    // Must come before the connection service is disposed of, as it disconnects through that
    // service.
    RecycleSdkResource();
    CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    CsdkChatConnService::Instance()->Dispose();
    VCEventCenter::Instance()->ClearAllAndSilent();
    // Brings the proxy's flags in line with the emptied bus; otherwise a later RestoreKickOff
    // could take the subscription for still standing.
    _uiEventProxy->ClearAllHandler();
    CleanAllDelegate();
}

// Stops the start-up, releases the user and signs out; the teardown itself waits in FinishUninit
// until the sign-out has answered.
void CsdkChat::Uninit(OnUninit callback) {
    VORN_MAIN_THREAD_ONLY("CsdkChat::Uninit");
    {
        MutexLock lock(mutex_);
        // Raised before anything else, so from here on an Init is parked. With two uninits the
        // count is 2: the first to finish lowers it to 1 and just answers, the second reaches 0
        // and tears down.
        ++uninitsRunning_;
    }
    // Frees the init lock, so the next Init isn't refused as a repeat.
    _inInitLock.store(0);
    auto service = CsdkChatConnService::Instance();
    service->UnInit();
    _userHolder->StopStartUpRetries();
    _userHolder->UserRelease();
    // A login parked for the start-up goes too, and a sign-in still on its way hears now: its
    // module and the slots go with this uninit.
    service->ClearPendingLogins();
    auto user = User();
    if (user) user->AnswerSignInInFlight();
    std::weak_ptr<CsdkChat> weak = std::static_pointer_cast<CsdkChat>(Instance());
    auto finish = [weak, callback](CsdkChatCode code, std::string text) {
        // The quit clean-up destroys engine objects: it runs on the main thread.
        runtime::VSLoom::QueueOnMainThread([weak, callback, code, text] {
            if (auto self = weak.lock()) self->FinishUninit(code, text, callback);
        });
    };
    // Without a user module there is nothing to sign out. It still goes through finish, so the
    // count raised above is lowered again.
    if (!user) return finish(CsdkChatCode::CODE_SUCCEED, "not login");
    user->SignOut(finish);
}

void CsdkChat::FinishUninit(CsdkChatCode code, const std::string& text, const OnUninit& callback) {
    bool last;
    {
        MutexLock lock(mutex_);
        // Lowered and tested under one lock, the same that DeferInitDuringUninit reads the count
        // under.
        last = --uninitsRunning_ == 0;
    }
    if (!last) {
        // Another uninit's sign-out is still on its way: the teardown is the last one's, so
        // that it does not drop the modules and the callback of an init run before it.
        if (callback) callback(code, text);
        return;
    }
    // Returns at once if the application's quit has already run; the steps below are still carried
    // out.
    OnLifecycleApplicationQuit();
    {
        // The modules that hold no session stay; the others are made again at the next Init.
        MutexLock lock(mutex_);
        // A new bundle instead of emptied fields, since readers may still hold the old one without
        // a lock.
        auto kept = std::make_shared<Modules>();
        if (modules_) {
            kept->security = modules_->security;
            kept->userProfile = modules_->userProfile;
            kept->newTranslate = modules_->newTranslate;
            kept->csdkClean = modules_->csdkClean;
            kept->csdkCallBack = modules_->csdkCallBack;
        }
        modules_ = std::move(kept);
    }
    // From here an Init no longer answers "already initialized", which the parked one below relies
    // on.
    _isInit.store(false);
    CsdkClientDelegateProxy::SetONInit(nullptr);
    // Stored directly, so the watchers are not told of the return to Default.
    _nowInitStatus.store(CsdkChatInitStatus::Default);
    if (callback) callback(code, text);
    // Has to happen before the parked Init, which sets the loom up again in InitThreadCheck and
    // would otherwise lose it.
    if (auto loom = runtime::VSLoom::Instance()) loom->Dispose();
    std::optional<DeferredInit> deferred;
    {
        MutexLock lock(mutex_);
        // Taken out and cleared in one step, so a parked Init runs once. It is started after the
        // lock is released because Init takes mutex_ itself.
        deferred = std::exchange(initAfterUninit_, std::nullopt);
    }
    if (deferred) Init(deferred->args, deferred->callback);
}

}  // namespace vorn::chat
