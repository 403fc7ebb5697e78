#pragma once

#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Holds the game's all-messages-loaded callback.
// Threads: set on the main thread, called on the thread that raised the signal; the callback
// sits behind the module's lock and is called outside it.
class CsdkCallBack {
public:
    using MessageCallBack = Delegate<CsdkChatCode, std::string>;

    void SetMessageCallBack(MessageCallBack callBack) {
        MutexLock lock(mutex_);
        OnCsdkMessageCall = std::move(callBack);
    }
    void Notify(CsdkChatCode code, const std::string& msg) {
        MessageCallBack call;
        {
            MutexLock lock(mutex_);
            call = OnCsdkMessageCall;
        }
        if (call) call(code, msg);
    }

private:
    Mutex mutex_;
    MessageCallBack OnCsdkMessageCall GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
