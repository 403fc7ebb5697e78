#pragma once

#include "chat/foundation/slots/CsdkVoiceDelegateProxy.h"

namespace vorn::chat {

// The game's voice-status watchers: (action, message, data) on the main thread.
class ICsdkVoiceBehavior {
public:
    virtual ~ICsdkVoiceBehavior() = default;
    virtual void VoiceStatusAdd(CsdkVoiceDelegateProxy::ChatVoiceStatus watcher) = 0;
    virtual void VoiceStatusRemove(const CsdkVoiceDelegateProxy::ChatVoiceStatus& watcher) = 0;
};

}  // namespace vorn::chat
