#pragma once

#include "chat/data/workers/CsdkFrameActionTaskWorker.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"

namespace vorn::chat {

// The conversation list's change notifications ("00." to "03." marks). Its period is the
// setting FrameNotifyDelayTimems as it stands when the worker is made (at the hub's start).
class CsdkFrameNotifyTaskWorker final : public CsdkFrameActionTaskWorker {
public:
    static constexpr int32_t NotifyTaskActionMax = 60;

    explicit CsdkFrameNotifyTaskWorker(int32_t capacity = NotifyTaskActionMax,
                                       bool runInMainThread = false)
        : CsdkFrameActionTaskWorker(capacity, runInMainThread,
                                    CsdkStaticSetting::FrameNotifyDelayTimems(),
                                    runtime::VornDTimeUnit::Millisecond) {}
};

}  // namespace vorn::chat
