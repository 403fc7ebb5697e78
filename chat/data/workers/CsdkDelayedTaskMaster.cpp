/*
 * Connects delayed workers to timer tasks, with the timer's task id serving both as the key in
 * _works and as the worker's WorkID. AddWorker creates the task, then the registry entry, then
 * binds the id; RemoveWorker deletes the task, takes out the entry, then unbinds and disposes the
 * worker. The mutex covers only the map: calls into the timer and the workers are made without
 * holding it.
 */
#include "chat/data/workers/CsdkDelayedTaskMaster.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Engine.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::chat {
namespace {

using runtime::VornDTimerGlobalMrg;

// The timer service; made only on the main thread (it makes a scene object).
std::shared_ptr<VornDTimerGlobalMrg> Timer() {
    // Off the main thread this can be null when no timer has been made yet, so the callers test
    // the pointer.
    return engine::Engine::IsMainThread() ? VornDTimerGlobalMrg::Instance()
                                          : VornDTimerGlobalMrg::Existing();
}

}  // namespace

std::optional<int32_t> CsdkDelayedTaskMaster::AddWorker(
    const std::shared_ptr<CsdkDelayedTaskWorker>& worker) {
    if (!worker) {
        LogHelper::LogError([] { return "AddWorker with null worker"; });
        return std::nullopt;
    }
    auto timer = Timer();
    // DoJob is called once here, and the timer is given the function it returns. A missing timer
    // yields -1 and so shares the failure path of a refused task.
    const int32_t id = timer ? timer->AddTimeTask(worker->DoJob(), worker->DelayTime(),
                                                  worker->DelayTimeUnit(), 0, false)
                             : -1;
    if (id <= 0) {
        LogHelper::LogError(
            [id] { return "AddWorker add time task fail, id: " + std::to_string(id); });
        return std::nullopt;
    }
    bool added = false;
    {
        vorn::MutexLock lock(m_mutex);
        // emplace never overwrites: if the id is taken, the earlier worker keeps its entry and
        // added is false.
        added = _works.emplace(id, worker).second;
    }
    if (!added) {
        // A task no registry entry drives would run for ever.
        timer->DeleteTimeTask(id);
        LogHelper::LogError(
            [id] { return "AddWorker workId already used: " + std::to_string(id); });
        return std::nullopt;
    }
    worker->BindWorkID(id);
    return id;
}

void CsdkDelayedTaskMaster::RemoveWorker(int32_t workId) {
    try {
        if (workId <= 0) {
            LogHelper::LogError([workId] {
                return "work id must gather than zero, now workId: " + std::to_string(workId);
            });
            return;
        }
        if (!Contains(workId)) {
            LogHelper::LogError(
                [workId] { return "can not found workId: " + std::to_string(workId); });
            return;
        }
        auto timer = Timer();
        // Leaving here keeps the entry in place, so a worker whose task could not be deleted
        // remains registered and undisposed.
        if (!timer || !timer->DeleteTimeTask(workId)) {
            LogHelper::Log(
                [workId] { return "delete task fail at workId: " + std::to_string(workId); });
            return;
        }
        std::shared_ptr<CsdkDelayedTaskWorker> worker;
        {
            vorn::MutexLock lock(m_mutex);
            // The lock was released after Contains, so another thread may have removed the entry
            // meanwhile; the second lookup decides which caller gets to unbind and dispose the
            // worker.
            auto it = _works.find(workId);
            if (it != _works.end()) {
                worker = std::move(it->second);
                _works.erase(it);
            }
        }
        if (!worker) {
            LogHelper::LogError(
                [workId] { return "remove mark fail at workId: " + std::to_string(workId); });
            return;
        }
        worker->UnbindWork();
        worker->Dispose();
    } catch (const std::exception& e) {
        LogHelper::LogError([&] { return std::string("err: ") + e.what(); });
    }
}

void CsdkDelayedTaskMaster::CleanWorkersUnSafe() {
    std::unordered_map<int32_t, std::shared_ptr<CsdkDelayedTaskWorker>> works;
    {
        vorn::MutexLock lock(m_mutex);
        // Swapping empties the registry in one step, so other threads see no workers at once and
        // the loop below can run without the lock.
        works.swap(_works);
    }
    if (works.empty()) return;
    try {
        auto timer = Timer();
        for (auto& [id, worker] : works) {
            // Without a timer the workers are still unbound. Unlike RemoveWorker, this path does
            // not dispose them.
            if (timer) timer->DeleteTimeTask(id);
            if (worker) worker->UnbindWork();
        }
    } catch (const std::exception& e) {
        LogHelper::LogError([&] { return std::string("err: ") + e.what(); });
    }
}

bool CsdkDelayedTaskMaster::Contains(int32_t workId) const {
    vorn::MutexLock lock(m_mutex);
    return _works.count(workId) != 0;
}

int32_t CsdkDelayedTaskMaster::Count() const {
    vorn::MutexLock lock(m_mutex);
    return static_cast<int32_t>(_works.size());
}

}  // namespace vorn::chat
