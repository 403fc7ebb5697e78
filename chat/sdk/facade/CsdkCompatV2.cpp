/*
 * Gives the game a main-thread entry to the CsdkChat singleton: calls are passed on to the facade,
 * which holds the modules, the status and the session. The one state used here is _isInit, set
 * when an Init succeeds and cleared by a failed one or by Uninit; it exists to answer a repeated
 * Init without reaching the facade. Init's result comes back through a wrapper that updates this
 * flag and queues the game's callback on the main thread. Module getters either go straight to the
 * facade or first ask it to warn that the SDK is not initialised.
 */
#include "chat/sdk/facade/CsdkCompatV2.h"

#include "chat/connection/http/AsyncHttp.h"
#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

// Fetched anew for each call and not kept in a member, so this layer does not hold the facade
// alive between calls.
std::shared_ptr<CsdkChat> Chat() {
    return CsdkChat::Instance();
}

// The getters that warn while the SDK is not initialised.
std::shared_ptr<CsdkChat> WarnedChat() {
    // The warning does not stop the call: WarningInit returns nothing, so the getter still hands
    // out whatever the facade has at that moment.
    auto chat = Chat();
    chat->WarningInit();
    return chat;
}

}  // namespace

void CsdkCompatV2::LifecycleKickOff(CsdkChat::CsdkChatSystemKickOff kickOff) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::LifecycleKickOff");
    Chat()->LifecycleKickOff(std::move(kickOff));
}
// The facade's awake step has an empty body, so this call changes nothing there.
void CsdkCompatV2::OnLifecycleAwake() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::OnLifecycleAwake");
    Chat()->OnLifecycleAwake();
}
void CsdkCompatV2::OnLifecycleDestroy() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::OnLifecycleDestroy");
    LogHelper::Dispose();
    Chat()->OnLifecycleDestroy();
}
void CsdkCompatV2::OnLifecycleApplicationQuit() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::OnLifecycleApplicationQuit");
    LogHelper::Dispose();
    Chat()->OnLifecycleApplicationQuit();
}
// Reads the facade's flag, not the _isInit of this class that guards Init.
bool CsdkCompatV2::IsInit() const {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::IsInit");
    return Chat()->IsInit();
}
std::string CsdkCompatV2::VersionInfo() const {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::VersionInfo");
    return Chat()->VersionInfo();
}
std::string CsdkCompatV2::VersionResource() const {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::VersionResource");
    return Chat()->VersionResource();
}
void CsdkCompatV2::SetDebug(bool on) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::SetDebug");
    Chat()->SetDebug(on);
}
CsdkChatInitStatus CsdkCompatV2::CsdkInitStatus() const {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::CsdkInitStatus");
    return Chat()->CsdkInitStatus();
}
void CsdkCompatV2::ClientInitWatcherAdd(const CsdkClientDelegateProxy::ClientInitStatus& w) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::ClientInitWatcherAdd");
    Chat()->ClientInitWatcherAdd(w);
}
void CsdkCompatV2::ClientInitWatcherRemove(const CsdkClientDelegateProxy::ClientInitStatus& w) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::ClientInitWatcherRemove");
    Chat()->ClientInitWatcherRemove(w);
}
void CsdkCompatV2::VoiceAgency(std::shared_ptr<CsdkVoicePrototype> agency) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::VoiceAgency");
    Chat()->VoiceAgency(std::move(agency));
}

void CsdkCompatV2::Init(const CsdkChatInitArgs& args, CsdkChat::OnInit callback) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Init");
    // The flag turns true only on success, so a second Init made while the first is still running
    // passes this check and is left to the facade. After a success, the repeat is answered with
    // CODE_FAIL inside this call, not queued, and the running SDK is untouched.
    if (_isInit.load()) {
        if (callback)
            callback(CsdkChatCode::CODE_FAIL, "Do not repeat initialization when SDK success!");
        return;
    }
    AsyncHttp::HttpClient();  // the HTTP client's one-time set-up
    // The cast is unchecked: the instance must really be a CsdkCompatV2.
    auto self = std::static_pointer_cast<CsdkCompatV2>(Instance());
    // The facade may keep the completion for a long time, so it holds this object weakly. If the
    // object is gone, the flag updates are skipped but the game still gets its answer.
    std::weak_ptr<CsdkCompatV2> weak = self;
    Chat()->Init(
        args, CsdkChat::OnInit([weak, callback](const CsdkChatCode& code, const std::string& text) {
            LogHelper::Log([&] {
                return "OnCsdkChatInit code " + std::to_string(static_cast<int>(code)) + ", msg " +
                       text;
            });
            LogHelper::LogTrack([&] {
                return "[Init] OnCsdkChatInit code: " + std::to_string(static_cast<int>(code)) +
                       ", msg: " + text;
            });
            auto compat = weak.lock();
            // Set before the callback is queued, so a game that calls Init again from its success
            // callback is refused. Codes other than CODE_SUCCEED and CODE_FAIL leave the flag as
            // it was.
            if (compat && code == CsdkChatCode::CODE_SUCCEED) compat->_isInit.store(true);
            if (callback)
                runtime::VSLoom::QueueOnMainThread(
                    [callback, code, text] { callback(code, text); });
            if (compat && code == CsdkChatCode::CODE_FAIL) compat->_isInit.store(false);
        }));
}

void CsdkCompatV2::Uninit(CsdkChat::OnUninit callback) {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Uninit");
    Chat()->Uninit(std::move(callback));
    // Cleared without waiting for the callback, so an Init made right after Uninit gets past the
    // check above; the facade then keeps it until the running uninit ends.
    _isInit.store(false);
}

// Goes through Chat(), so it can be fetched before Init without a warning, as can Security, User
// and MsgObserve.
std::shared_ptr<CsdkSysSettings> CsdkCompatV2::SysSettings() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::SysSettings");
    return Chat()->SysSettings();
}
std::shared_ptr<CsdkSecurity> CsdkCompatV2::Security() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Security");
    return Chat()->Security();
}
std::shared_ptr<CsdkUser> CsdkCompatV2::User() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::User");
    return Chat()->User();
}
// The returned pointer keeps its module alive even after the facade replaces its set, so fetch it
// again after an Uninit and a new Init.
std::shared_ptr<CsdkUserProfile> CsdkCompatV2::UserProfile() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::UserProfile");
    return WarnedChat()->UserProfile();
}
std::shared_ptr<CsdkRecentConversation> CsdkCompatV2::RecentConversation() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::RecentConversation");
    return WarnedChat()->RecentConversation();
}
std::shared_ptr<CsdkMsgSend> CsdkCompatV2::MsgSend() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::MsgSend");
    return WarnedChat()->MsgSend();
}
std::shared_ptr<CsdkMsgObserve> CsdkCompatV2::MsgObserve() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::MsgObserve");
    return Chat()->MsgObserve();
}
std::shared_ptr<CsdkMsgHistory> CsdkCompatV2::MsgHistory() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::MsgHistory");
    return WarnedChat()->MsgHistory();
}
std::shared_ptr<CsdkNotifySystem> CsdkCompatV2::NotifySystem() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::NotifySystem");
    return WarnedChat()->NotifySystem();
}
std::shared_ptr<CsdkRelationship> CsdkCompatV2::Relationship() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Relationship");
    return WarnedChat()->Relationship();
}
std::shared_ptr<CsdkGroup> CsdkCompatV2::Group() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Group");
    return WarnedChat()->Group();
}
std::shared_ptr<CsdkChatRoom> CsdkCompatV2::ChatRoom() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::ChatRoom");
    return WarnedChat()->ChatRoom();
}
std::shared_ptr<CsdkAntispam> CsdkCompatV2::Antispam() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Antispam");
    return WarnedChat()->Antispam();
}
// A second name for NewTranslate: both return the same facade module.
std::shared_ptr<CsdkNewTranslate> CsdkCompatV2::Translate() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Translate");
    return WarnedChat()->NewTranslate();
}
std::shared_ptr<CsdkNewTranslate> CsdkCompatV2::NewTranslate() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::NewTranslate");
    return WarnedChat()->NewTranslate();
}
std::shared_ptr<CsdkClean> CsdkCompatV2::Clean() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::Clean");
    return WarnedChat()->Clean();
}
// The method has the same name as the class it returns; the qualified name makes clear that the
// class is meant.
std::shared_ptr<vorn::chat::CsdkCallBack> CsdkCompatV2::CsdkCallBack() {
    VORN_MAIN_THREAD_ONLY("CsdkCompatV2::CsdkCallBack");
    return WarnedChat()->CallBack();
}

}  // namespace vorn::chat
