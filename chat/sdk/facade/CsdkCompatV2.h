#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "chat/sdk/facade/CsdkChat.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// The game's entry into the chat SDK: forwards to CsdkChat; its Init queues the game's
// callback to the main thread and answers a repeated init after success at once.
// Threads: the main thread, as the game calls it; the own init flag is atomic.
class CsdkCompatV2 final : public runtime::VLockSingleton<CsdkCompatV2> {
public:
    void LifecycleKickOff(CsdkChat::CsdkChatSystemKickOff kickOff);
    void OnLifecycleAwake();
    void OnLifecycleDestroy();
    void OnLifecycleApplicationQuit();
    bool IsInit() const;
    std::string VersionInfo() const;
    std::string VersionResource() const;
    void SetDebug(bool on);
    CsdkChatInitStatus CsdkInitStatus() const;
    void ClientInitWatcherAdd(const CsdkClientDelegateProxy::ClientInitStatus& watcher);
    void ClientInitWatcherRemove(const CsdkClientDelegateProxy::ClientInitStatus& watcher);
    void Init(const CsdkChatInitArgs& args, CsdkChat::OnInit callback);
    void Uninit(CsdkChat::OnUninit callback);
    void VoiceAgency(std::shared_ptr<CsdkVoicePrototype> agency);

    static std::shared_ptr<CsdkSysSettings> SysSettings();
    static std::shared_ptr<CsdkSecurity> Security();
    static std::shared_ptr<CsdkUser> User();
    static std::shared_ptr<CsdkUserProfile> UserProfile();
    static std::shared_ptr<CsdkRecentConversation> RecentConversation();
    static std::shared_ptr<CsdkMsgSend> MsgSend();
    static std::shared_ptr<CsdkMsgObserve> MsgObserve();
    static std::shared_ptr<CsdkMsgHistory> MsgHistory();
    static std::shared_ptr<CsdkNotifySystem> NotifySystem();
    static std::shared_ptr<CsdkRelationship> Relationship();
    static std::shared_ptr<CsdkGroup> Group();
    static std::shared_ptr<CsdkChatRoom> ChatRoom();
    static std::shared_ptr<CsdkAntispam> Antispam();
    static std::shared_ptr<CsdkNewTranslate> Translate();
    static std::shared_ptr<CsdkNewTranslate> NewTranslate();
    static std::shared_ptr<CsdkClean> Clean();
    static std::shared_ptr<vorn::chat::CsdkCallBack> CsdkCallBack();

protected:
    void OnSingletonInit() override {}
    void OnSingletonDestroy() override {}

private:
    friend class runtime::VLockSingleton<CsdkCompatV2>;
    CsdkCompatV2() = default;

    std::atomic<bool> _isInit{false};
};

}  // namespace vorn::chat
