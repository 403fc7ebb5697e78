#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/timer/VornDTimeUnit.h"

namespace vorn::chat {

// A periodic worker of the data layer: the task master registers it as a repeating task of
// the process-wide timer, which runs the worker's job callable once per period on the SDK
// worker thread. The work id is the timer task's id, 0 while unbound (atomic: bound on the
// thread that registers, read by any).
class CsdkDelayedTaskWorker : public std::enable_shared_from_this<CsdkDelayedTaskWorker> {
public:
    virtual ~CsdkDelayedTaskWorker() = default;
    CsdkDelayedTaskWorker(const CsdkDelayedTaskWorker&) = delete;
    CsdkDelayedTaskWorker& operator=(const CsdkDelayedTaskWorker&) = delete;

    // Consulted at removal; pending jobs are dropped either way.
    virtual bool AfterUnBindWorkAction() const { return true; }
    // The period, read once when the worker is registered.
    virtual float DelayTime() const = 0;
    virtual runtime::VornDTimeUnit DelayTimeUnit() const = 0;
    // What the timer runs each period. It holds the worker by shared ownership and does
    // nothing once the worker is disposed.
    virtual std::function<void()> DoJob() = 0;
    virtual void Dispose() {}

    int32_t WorkID() const { return _workID.load(); }
    // Stores the id only while the worker is unbound.
    void BindWorkID(int32_t id);
    void UnbindWork() { _workID.store(0); }
    bool InWork() const { return WorkID() != 0; }

    // Hands the action to the SDK worker thread.
    static void RunAsync(std::function<void()> action);
    void TryCancel() {}

protected:
    CsdkDelayedTaskWorker() = default;

private:
    std::atomic<int32_t> _workID{0};
};

}  // namespace vorn::chat
