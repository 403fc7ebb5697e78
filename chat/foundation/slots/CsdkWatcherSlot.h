#pragma once

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkSlotDelivery.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// A list of watchers, called in the order they were added, on the main thread. The list is
// never changed in place: each change stores a new list under the slot's lock, so adds and
// removes from any threads are never lost and a delivery works on the list it read.
template <class... Args>
class CsdkWatcherSlot {
public:
    using Callback = Delegate<Args...>;
    using List = std::vector<Callback>;

    CsdkWatcherSlot() = default;
    CsdkWatcherSlot(const CsdkWatcherSlot&) = delete;
    CsdkWatcherSlot& operator=(const CsdkWatcherSlot&) = delete;

    // Appends; the same callback added twice is called twice.
    void Add(Callback callback) {
        if (!callback) return;
        vorn::MutexLock lock(mutex_);
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        next->push_back(std::move(callback));
        list_ = std::move(next);
    }
    // Takes out the last equal occurrence; an empty list leaves the slot empty.
    void Remove(const Callback& callback) {
        vorn::MutexLock lock(mutex_);
        if (!list_) return;
        for (auto it = list_->rbegin(); it != list_->rend(); ++it) {
            if (*it == callback) {
                auto next = std::make_shared<List>(*list_);
                next->erase(next->begin() + (std::distance(it, list_->rend()) - 1));
                list_ = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
                return;
            }
        }
    }
    void Clean() {
        vorn::MutexLock lock(mutex_);
        list_.reset();
    }
    std::shared_ptr<const List> Callbacks() const {
        vorn::MutexLock lock(mutex_);
        return list_;
    }
    size_t Count() const {
        auto list = Callbacks();
        return list ? list->size() : 0;
    }

    // Queues one delivery to the main thread, which calls every watcher in the slot at that
    // moment, in order, with the same arguments. A watcher that throws ends the delivery; the
    // hand-off reports it.
    void Fire(Args... args) {
        CsdkSlotDelivery::QueueOnMainThread(
            [this, captured = std::make_tuple(std::move(args)...)]() {
                const auto list = Callbacks();
                if (!list) return;
                for (const auto& callback : *list) std::apply(callback, captured);
            });
    }

private:
    mutable vorn::Mutex mutex_;
    std::shared_ptr<const List> list_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
