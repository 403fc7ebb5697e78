/*
 * Passes voice actions to a static watcher list, on the main thread and in the order of binding.
 */
#pragma once

#include <any>
#include <string>

#include "chat/foundation/entities/CsdkVoiceAction.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

// Voice recording and playback status watchers.
class CsdkVoiceDelegateProxy {
public:
    using ChatVoiceStatus = Delegate<CsdkVoiceAction, std::string, std::any>;

    // Appends, despite the name.
    static void BindChatVoiceStatus(ChatVoiceStatus callback) {
        _onChatVoiceStatus.Add(std::move(callback));
    }
    // Must be given a delegate equal to the bound one; if it was bound twice, one binding remains.
    static void UnBindChatVoiceStatus(const ChatVoiceStatus& callback) {
        _onChatVoiceStatus.Remove(callback);
    }
    // The data is copied into the delivery, so the watchers run after this returns.
    static void NotifyChatVoiceStatus(CsdkVoiceAction action, std::string msg, std::any data) {
        _onChatVoiceStatus.Fire(action, std::move(msg), std::move(data));
    }
    static void CleanDelegate() { _onChatVoiceStatus.Clean(); }

private:
    static inline CsdkWatcherSlot<CsdkVoiceAction, std::string, std::any> _onChatVoiceStatus;
};

}  // namespace vorn::chat
