#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "chat/data/workers/CsdkDelayedTaskWorker.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/collections/CapacityLinkedDictionary.h"

namespace vorn::chat {

// The coalescing queue of the data layer's follow-up jobs: a job is queued under a text mark,
// a later job of the same mark replaces a pending one (keeping its place), and a new mark that
// finds the queue full evicts the oldest inserted mark unrun. Once per period the pending marks
// run together in ascending byte order of their texts, each job handed to the SDK worker
// thread (or run inline in the pass when built to run on the main thread).
//
// Threads: any thread adds; the monitor serialises adding, clearing and a pass's taking of the
// marks, and jobs always run with it released (a job may queue a new mark, which then runs in
// the next period). A disposed worker refuses new jobs and its pass does nothing.
class CsdkFrameActionTaskWorker : public CsdkDelayedTaskWorker {
public:
    static constexpr int32_t NotifyTaskActionMaxDefault = 30;

    CsdkFrameActionTaskWorker(int32_t capacity, bool runInMainThread, float delayTime,
                              runtime::VornDTimeUnit unit);

    float DelayTime() const override { return m_delayTime; }
    runtime::VornDTimeUnit DelayTimeUnit() const override { return m_unit; }
    std::function<void()> DoJob() override;
    void Dispose() override;

    // An empty mark is refused with the error line "use null mark". A null job is kept under
    // its mark and removed unrun at the next pass.
    void AddNotify(const std::string& mark, std::function<void()> job);
    // One periodic pass.
    void DoNotify();
    void CleanAllNotify();

    int32_t PendingCount() const;
    bool IsDisposed() const { return _isNotRun.load(); }

private:
    const bool _runInMainThread;
    const float m_delayTime;
    const runtime::VornDTimeUnit m_unit;
    mutable vorn::Mutex m_monitor;
    runtime::CapacityLinkedDictionary<std::string, std::function<void()>> _nCache
        GUARDED_BY(m_monitor);
    std::atomic<bool> _isNotRun{false};
};

}  // namespace vorn::chat
