#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "chat/connection/timer/CsdkConnTimeTask.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

// The countdown table of the connection layer. A task of N whole seconds is due every
// second from one second after it was added and counts one second down per due step (at
// most one step per LifecycleUpdate); the step that finds its count used up hands its
// callback to the job runner (the SDK worker thread), so it runs on the first step at or
// after creation + N + 1 seconds while steps come at least once a second. Time is the
// injected clock's monotonic time, kept as milliseconds since 1970 from the clock's wall
// time when the timer was made.
//
// Any thread may add, replace and delete; LifecycleUpdate runs on the main thread. One lock
// guards the table, the ids and the record pool; callbacks and the runner are called
// outside it. A task deleted before its callback began never runs, also when its step has
// already handed it to the runner; its id is free again at once (or once the handed job
// has ended), so deleted ids never pile up.
class CsdkConnTimer {
public:
    using JobRunner = std::function<void(std::function<void()>)>;
    // Ids run from 1 to this, then start again at 0; ids still in use are skipped.
    static constexpr int32_t kMaxTid = 2147483646;

    CsdkConnTimer(std::shared_ptr<const engine::Clock> clock, JobRunner runner);
    CsdkConnTimer(const CsdkConnTimer&) = delete;
    CsdkConnTimer& operator=(const CsdkConnTimer&) = delete;

    void LifecycleStart();
    void LifecycleDestroy();
    bool InRun() const;
    // One step of every task while the timer runs.
    void LifecycleUpdate();

    int32_t AddCountdownTask(CsdkConnTimeTask::TaskIntCallback callback, int32_t seconds);
    int32_t AddCountdownTask(CsdkConnTimeTask::IntCallback callback, int32_t seconds);
    // Restarts a pending task's count from now under the same id; false for an id the table
    // does not hold.
    bool ReplaceCountdownTask(int32_t tid, CsdkConnTimeTask::IntCallback callback, int32_t seconds);
    // True when the task was pending (or handed over and not yet begun) and will not run.
    bool DeleteCountdownTask(int32_t tid);

    double GetUTCMilliseconds() const;
    // Ids in use: pending tasks and handed jobs that have not ended.
    size_t TidCount() const;
    size_t TaskCount() const;
    // The next id handed out follows this one.
    void SetLastTid(int32_t tid);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vorn::chat
