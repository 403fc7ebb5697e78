#pragma once

#include "chat/data/workers/CsdkFrameActionTaskWorker.h"

namespace vorn::chat {

// The room-enter retry every 15 s (mark "0.RetryRoomInto"): failed joins within one period collapse
// into one retry.
class CsdkChatRoomRetryTaskWorker final : public CsdkFrameActionTaskWorker {
public:
    explicit CsdkChatRoomRetryTaskWorker(int32_t capacity = NotifyTaskActionMaxDefault,
                                         bool runInMainThread = false)
        : CsdkFrameActionTaskWorker(capacity, runInMainThread, 15, runtime::VornDTimeUnit::Second) {
    }
};

}  // namespace vorn::chat
