#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "chat/data/workers/CsdkDelayedTaskWorker.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Registers the data layer's periodic workers as repeating tasks of the process-wide timer
// (VornDTimerGlobalMrg): each task is examined once per frame on the main thread and runs its
// worker's job on the SDK worker thread, first one period after registration. The registry
// sits behind its own lock; the timer is never called under it. Any thread (the first use of
// the timer service belongs to the main thread, which makes it).
class CsdkDelayedTaskMaster {
public:
    // Registers and starts the worker; answers its work id, or nothing (and registers
    // nothing) when the timer could not take the task or its id is already registered.
    std::optional<int32_t> AddWorker(const std::shared_ptr<CsdkDelayedTaskWorker>& worker);
    // Stops, unregisters, unbinds and disposes one worker; its pending jobs are dropped.
    void RemoveWorker(int32_t workId);
    // Stops every registered worker (not disposed) and empties the registry.
    void CleanWorkersUnSafe();

    bool Contains(int32_t workId) const;
    int32_t Count() const;

private:
    mutable vorn::Mutex m_mutex;
    std::unordered_map<int32_t, std::shared_ptr<CsdkDelayedTaskWorker>> _works GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
