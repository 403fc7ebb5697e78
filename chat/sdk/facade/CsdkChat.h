#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "chat/sdk/facade/CsdkChatInitArgs.h"
#include "chat/sdk/facade/CsdkClientDelegateProxy.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VSdkSingleton.h"

namespace vorn::chat {

class CsdkUserHolder;
class CsdkChatUIEventProxy;
class CsdkVoicePrototype;
class CsdkUser;
class CsdkSysSettings;
class CsdkSecurity;
class CsdkUserProfile;
class CsdkRecentConversation;
class CsdkMsgSend;
class CsdkMsgObserve;
class CsdkMsgHistory;
class CsdkNotifySystem;
class CsdkRelationship;
class CsdkGroup;
class CsdkChatRoom;
class CsdkAntispam;
class CsdkNewTranslate;
class CsdkClean;
class CsdkCallBack;

// The chat SDK's front door: it starts the connection stack, owns the login session holder,
// the UI event proxy and one instance of every public module, tells a module whether its
// operation may run, and tears the SDK down at kick-off, sign-out, uninit and application
// quit.
//
// Threads: Init, Uninit and the lifecycle calls come from the main thread; the gate, the
// module getters and the kick-off from any thread. Flags and status are atomics; the module
// set is replaced whole under the facade's lock (a caller keeps what it took).
class CsdkChat final : public runtime::VSdkSingleton<CsdkChat>,
                       public std::enable_shared_from_this<CsdkChat> {
public:
    using CsdkChatSystemKickOff = Delegate<CsdkChatCode, std::string>;
    using OnInit = CsdkClientDelegateProxy::OnInit;
    using OnUninit = CsdkClientDelegateProxy::OnUninit;

    ~CsdkChat() override;

    void OnGUI() override {}
    void OnDestroy() override {}
    void Dispose() override;
    void OnSingletonInit() override;
    std::string SetVersion() override;

    void LifecycleKickOff(CsdkChatSystemKickOff kickOff);
    void OnLifecycleAwake() {}
    void OnLifecycleDestroy();
    void OnLifecycleApplicationQuit();
    bool IsInit() const { return _isInit.load(); }
    std::string VersionInfo() const;
    std::string VersionResource() const;
    void SetDebug(bool on);
    static bool IsDebug() { return _isDebug; }
    CsdkChatInitStatus CsdkInitStatus() const { return _nowInitStatus.load(); }
    void ClientInitWatcherAdd(const CsdkClientDelegateProxy::ClientInitStatus& watcher);
    void ClientInitWatcherRemove(const CsdkClientDelegateProxy::ClientInitStatus& watcher);
    void Init(const CsdkChatInitArgs& args, OnInit callback);
    void Uninit(OnUninit callback);

    std::shared_ptr<CsdkSysSettings> SysSettings() const;
    std::shared_ptr<CsdkUser> User() const;
    std::shared_ptr<CsdkUserProfile> UserProfile() const;
    std::shared_ptr<CsdkRecentConversation> RecentConversation() const;
    std::shared_ptr<CsdkMsgSend> MsgSend() const;
    std::shared_ptr<CsdkMsgObserve> MsgObserve() const;
    std::shared_ptr<CsdkMsgHistory> MsgHistory() const;
    std::shared_ptr<CsdkNotifySystem> NotifySystem() const;
    std::shared_ptr<CsdkRelationship> Relationship() const;
    std::shared_ptr<CsdkAntispam> Antispam() const;
    std::shared_ptr<CsdkGroup> Group() const;
    std::shared_ptr<CsdkChatRoom> ChatRoom() const;
    std::shared_ptr<CsdkSecurity> Security() const;
    std::shared_ptr<CsdkNewTranslate> NewTranslate() const;
    std::shared_ptr<CsdkClean> Clean() const;
    std::shared_ptr<CsdkCallBack> CallBack() const;
    std::shared_ptr<CsdkUserHolder> UserHolder() const { return _userHolder; }
    std::shared_ptr<CsdkChatUIEventProxy> UIEventProxy() const { return _uiEventProxy; }

    void VoiceAgency(std::shared_ptr<CsdkVoicePrototype> agency);
    std::shared_ptr<CsdkVoicePrototype> CsdkVoiceAgency() const;

    // True when the caller must refuse its operation; the reason goes to the log.
    bool CheckUserStatus(bool checkLogin, bool checkOnline) const;
    void WhenUserLogIn();
    void WhenUserLogout() { RecycleSdkResource(); }
    void DoSystemKickoff(CsdkChatCode code, const std::string& text);
    void RecycleSdkResource();
    // The share of RecycleSdkResource that belongs to the process, not to a facade: the
    // realtime link, the blocked-sender and relationship services and the data hub.
    static void ReleaseSessionServices();
    static void DisconnectAll();
    static void CleanAllDelegate();
    void WarningInit() const;
    static bool CheckThreadId();

private:
    friend class runtime::VSdkSingleton<CsdkChat>;
    CsdkChat();

    struct Modules;
    void InitChildModule();
    void InitThreadCheck();
    void OnUserHolderInitAction(const CsdkChatCode& code, const std::string& text);
    void SetStatus(CsdkChatInitStatus status);
    std::shared_ptr<const Modules> ModulesNow() const;
    // The uninit's second half, on the main thread: it answers, and the last uninit running
    // also tears the SDK down and then runs the init kept meanwhile.
    void FinishUninit(CsdkChatCode code, const std::string& text, const OnUninit& callback);
    // An init while an uninit is still on its way waits for its end; true when it was kept
    // (or answered, when another one waits already).
    bool DeferInitDuringUninit(const CsdkChatInitArgs& args, const OnInit& callback);

    struct DeferredInit {
        CsdkChatInitArgs args;
        OnInit callback;
    };

    std::atomic<int32_t> _inAppQuit{0};
    std::atomic<bool> _isInit{false};
    std::atomic<CsdkChatInitStatus> _nowInitStatus{CsdkChatInitStatus::Default};
    std::atomic<int32_t> _inInitLock{0};
    static inline std::atomic<bool> _notThreadInit{true};
    static inline std::atomic<std::thread::id> _mainThreadId{};
    static inline bool _isDebug = false;

    const std::shared_ptr<CsdkUserHolder> _userHolder;
    const std::shared_ptr<CsdkChatUIEventProxy> _uiEventProxy;
    const Delegate<CsdkChatCode, std::string> onHolderInit_;

    mutable Mutex mutex_;
    std::shared_ptr<const Modules> modules_ GUARDED_BY(mutex_);
    CsdkChatSystemKickOff ONCsdkChatSystemKickOff GUARDED_BY(mutex_);
    std::shared_ptr<CsdkVoicePrototype> _agency GUARDED_BY(mutex_);
    // Uninits between their call and their end: one refused while another's sign-out is on
    // its way ends first, and only the last one's end tears the SDK down and runs a kept init.
    int uninitsRunning_ GUARDED_BY(mutex_) = 0;
    std::optional<DeferredInit> initAfterUninit_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
