#pragma once

#include "chat/data/workers/CsdkFrameActionTaskWorker.h"

namespace vorn::chat {

// Distribution of buffered received messages every 200 ms (marks "0.EN" and "1.EN").
class CsdkNewMsgDistributeTaskWorker final : public CsdkFrameActionTaskWorker {
public:
    static constexpr int32_t NotifyTaskActionMax = 8;

    explicit CsdkNewMsgDistributeTaskWorker(int32_t capacity = NotifyTaskActionMax,
                                            bool runInMainThread = false)
        : CsdkFrameActionTaskWorker(capacity, runInMainThread, 200,
                                    runtime::VornDTimeUnit::Millisecond) {}
};

}  // namespace vorn::chat
