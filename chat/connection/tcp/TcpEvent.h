#pragma once

#include <memory>
#include <vector>

#include "chat/foundation/events/Delegate.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// One event of a socket client: handlers called in the order they were added, synchronously
// on the raising thread. The list is copied on write, so handlers may be added and removed
// from any thread, also from inside a handler, and a raise works on the list it read.
template <class... Args>
class TcpEvent {
public:
    using Handler = Delegate<Args...>;

    void Add(Handler handler) {
        if (!handler) return;
        MutexLock lock(mutex_);
        auto next = std::make_shared<std::vector<Handler>>(list_ ? *list_ : std::vector<Handler>{});
        next->push_back(std::move(handler));
        list_ = std::move(next);
    }
    // Takes out the last equal handler.
    void Remove(const Handler& handler) {
        MutexLock lock(mutex_);
        if (!list_) return;
        auto next = std::make_shared<std::vector<Handler>>(*list_);
        for (auto it = next->rbegin(); it != next->rend(); ++it) {
            if (*it == handler) {
                next->erase(std::next(it).base());
                list_ = std::move(next);
                return;
            }
        }
    }
    void Clear() {
        MutexLock lock(mutex_);
        list_.reset();
    }
    bool Empty() const {
        MutexLock lock(mutex_);
        return !list_ || list_->empty();
    }
    // A handler that throws ends the raise; the exception goes to the raiser.
    void Raise(const Args&... args) const {
        std::shared_ptr<const std::vector<Handler>> list;
        {
            MutexLock lock(mutex_);
            list = list_;
        }
        if (!list) return;
        for (const auto& handler : *list) handler(args...);
    }

private:
    mutable Mutex mutex_;
    std::shared_ptr<const std::vector<Handler>> list_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
