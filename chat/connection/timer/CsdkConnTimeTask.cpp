/*
 * Fills, clears and fires one countdown record. Set wipes the record first, so at most one of the
 * two callbacks is held; it leaves destTime at 0 for the timer to fill in.
 */
#include "chat/connection/timer/CsdkConnTimeTask.h"

#include "runtime/timer/VornDTimer.h"

namespace vorn::chat {

void CsdkConnTimeTask::Set(int32_t id, int32_t totalMs, TaskIntCallback callback) {
    Clear();
    tid = id;
    totalTime = totalMs;
    taskIntCallback = std::move(callback);
}

void CsdkConnTimeTask::Set(int32_t id, int32_t totalMs, IntCallback callback) {
    Clear();
    tid = id;
    totalTime = totalMs;
    intCallback = std::move(callback);
}

void CsdkConnTimeTask::Clear() {
    tid = 0;
    totalTime = 0;
    destTime = 0;
    taskIntCallback = nullptr;
    intCallback = nullptr;
}

void CsdkConnTimeTask::Inv() const {
    // Integer division drops a partial second: 2500 ms gives 2.
    const int32_t seconds = totalTime / 1000;
    if (taskIntCallback) taskIntCallback(seconds, tid);
    if (intCallback) intCallback(seconds);
}

std::string CsdkConnTimeTask::GetDateTime(int64_t seconds) {
    return runtime::VornDTimer::GetDateTime(seconds);
}

}  // namespace vorn::chat
