/*
 * Fixes only the period and the default capacity of 30 and leaves queueing and running to its base
 * class; callers may choose another capacity or ask for the main thread.
 */
#pragma once

#include "chat/data/workers/CsdkFrameActionTaskWorker.h"

namespace vorn::chat {

// Conversation follow-up jobs every 200 ms (the hub's AddRecentConversationDelayTask).
class CsdkConversationDelayedTaskWorker final : public CsdkFrameActionTaskWorker {
public:
    static constexpr int32_t MaxAllConversation = 30;

    explicit CsdkConversationDelayedTaskWorker(int32_t capacity = MaxAllConversation,
                                               bool runInMainThread = false)
        : CsdkFrameActionTaskWorker(capacity, runInMainThread, 200,
                                    runtime::VornDTimeUnit::Millisecond) {}
};

}  // namespace vorn::chat
