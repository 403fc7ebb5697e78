#pragma once

#include "chat/data/workers/CsdkFrameActionTaskWorker.h"

namespace vorn::chat {

// New-message notifications every 200 ms; nothing in the data layer queues to it.
class CsdkNewMsgNotifyTaskWorker final : public CsdkFrameActionTaskWorker {
public:
    static constexpr int32_t NotifyTaskActionMax = 8;

    explicit CsdkNewMsgNotifyTaskWorker(int32_t capacity = NotifyTaskActionMax,
                                        bool runInMainThread = false)
        : CsdkFrameActionTaskWorker(capacity, runInMainThread, 200,
                                    runtime::VornDTimeUnit::Millisecond) {}
};

}  // namespace vorn::chat
