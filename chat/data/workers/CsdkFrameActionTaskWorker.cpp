/*
 * Gathers jobs under text marks and empties the whole batch in one pass. AddNotify fills the
 * cache; the callable from DoJob leads the timer to DoNotify, which moves the batch out under the
 * monitor and then works on its own copy. Dispose raises a flag that AddNotify and DoNotify both
 * test before they lock.
 */
#include "chat/data/workers/CsdkFrameActionTaskWorker.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {

CsdkFrameActionTaskWorker::CsdkFrameActionTaskWorker(int32_t capacity, bool runInMainThread,
                                                     float delayTime, runtime::VornDTimeUnit unit)
    : _runInMainThread(runInMainThread), m_delayTime(delayTime), m_unit(unit), _nCache(capacity) {}

std::function<void()> CsdkFrameActionTaskWorker::DoJob() {
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the worker, so
    // DoJob must not be called from a constructor or on a stack object.
    auto self = std::static_pointer_cast<CsdkFrameActionTaskWorker>(shared_from_this());
    return [self] { self->DoNotify(); };
}

void CsdkFrameActionTaskWorker::Dispose() {
    _isNotRun.store(true);
    CleanAllNotify();
}

void CsdkFrameActionTaskWorker::AddNotify(const std::string& mark, std::function<void()> job) {
    if (mark.empty()) {
        LogHelper::LogError([] { return "use null mark"; });
        return;
    }
    if (IsDisposed()) return;
    vorn::MutexLock lock(m_monitor);
    _nCache.Set(mark, std::move(job));
}

void CsdkFrameActionTaskWorker::DoNotify() {
    if (IsDisposed()) return;
    std::vector<std::pair<std::string, std::function<void()>>> due;
    {
        vorn::MutexLock lock(m_monitor);
        if (_nCache.Count() == 0) return;
        auto copy = _nCache.CopyDic();
        // Copy and clean share one lock scope; a job added between them would otherwise be wiped
        // without having run.
        _nCache.Clean();
        if (!copy) return;
        due.assign(copy->begin(), copy->end());
    }
    // Byte order of the marks: every mark in use is ASCII.
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [mark, job] : due) {
        if (!job) continue;
        if (!_runInMainThread) {
            RunAsync(std::move(job));
            continue;
        }
        // Each inline job has its own try, so one that throws is logged and the later marks still
        // run.
        try {
            job();
        } catch (const std::exception& e) {
            LogHelper::LogError([&] { return "DoNotify mark " + mark + " err: " + e.what(); });
        } catch (...) {
            LogHelper::LogError([&] { return "DoNotify mark " + mark + " err: unknown"; });
        }
    }
}

void CsdkFrameActionTaskWorker::CleanAllNotify() {
    vorn::MutexLock lock(m_monitor);
    _nCache.Clean();
}

int32_t CsdkFrameActionTaskWorker::PendingCount() const {
    vorn::MutexLock lock(m_monitor);
    return _nCache.Count();
}

}  // namespace vorn::chat
