#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// A job holder for the coalescing workers, offered to the game's own jobs: AddJob keeps the
// latest (code, ta, tb), DoJobOnce hands them to OnJob once. The values sit behind the
// holder's lock; OnJob runs with it released, so it may add the next job (an exception from
// OnJob reaches the caller, and the values it was given are spent).
template <class TA, class TB>
class CsdkFrameNotifyTaskAbsJob {
public:
    explicit CsdkFrameNotifyTaskAbsJob(std::string mark) : _mark(std::move(mark)) {}
    virtual ~CsdkFrameNotifyTaskAbsJob() = default;

    const std::string& Mark() const { return _mark; }

    virtual void AddJob(int32_t code, TA ta, TB tb) {
        vorn::MutexLock lock(_lock);
        _code = code;
        _ta = std::move(ta);
        _tb = std::move(tb);
    }

    // Nothing while no job is held; the code stays for the next one.
    virtual void DoJobOnce() {
        int32_t code = 0;
        std::optional<TA> ta;
        std::optional<TB> tb;
        {
            vorn::MutexLock lock(_lock);
            if (!_ta) return;
            code = _code;
            ta.swap(_ta);
            tb.swap(_tb);
        }
        OnJob(code, std::move(*ta), tb ? std::move(*tb) : TB{});
    }

protected:
    virtual void OnJob(int32_t code, TA ta, TB tb) = 0;

private:
    const std::string _mark;
    vorn::Mutex _lock;
    int32_t _code GUARDED_BY(_lock) = 0;
    std::optional<TA> _ta GUARDED_BY(_lock);
    std::optional<TB> _tb GUARDED_BY(_lock);
};

// The holder whose first value is a message text.
template <class T>
class CsdkFrameNotifyMsgAbsTaskJob : public CsdkFrameNotifyTaskAbsJob<std::string, T> {
public:
    using CsdkFrameNotifyTaskAbsJob<std::string, T>::CsdkFrameNotifyTaskAbsJob;
};

}  // namespace vorn::chat
