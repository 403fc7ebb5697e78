#pragma once

#include <memory>

#include "chat/sdk/voice/ICsdkVoiceAgency.h"
#include "chat/sdk/voice/ICsdkVoiceBehavior.h"

namespace vorn::chat {

// Base of the voice agencies that adapt a voice service to the chat SDK. The game makes one,
// hands it to the SDK and calls its voice operations; the voice manager registers it.
class CsdkVoicePrototype : public ICsdkVoiceAgency,
                           public ICsdkVoiceBehavior,
                           public std::enable_shared_from_this<CsdkVoicePrototype> {
public:
    void VoiceStatusAdd(CsdkVoiceDelegateProxy::ChatVoiceStatus watcher) override {
        CsdkVoiceDelegateProxy::BindChatVoiceStatus(std::move(watcher));
    }
    void VoiceStatusRemove(const CsdkVoiceDelegateProxy::ChatVoiceStatus& watcher) override {
        CsdkVoiceDelegateProxy::UnBindChatVoiceStatus(watcher);
    }
};

}  // namespace vorn::chat
