#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <tuple>
#include <utility>

#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkSlotDelivery.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// A slot that holds at most one callback for the result of a request: the one-shot slots
// (filled by Bind or Create operations, fired through the main thread) and the public slots
// (assigned directly and called by the layer that completes the operation).
//
// Overlapping requests on one slot: Bind answers a ticket that captures the request's own
// callback; a layer that completes the request through its ticket reaches exactly that
// callback, so a later request taking the slot over neither gets the earlier result nor
// leaves the earlier caller without one. A one-shot slot also keeps its requests waiting in
// the order they were made: a plain Fire answers the oldest one still waiting, so with several
// pending no request is left unanswered and no result is lost. A kept slot's plain Fire calls
// whatever it holds.
//
// Thread use: the slot's state sits behind its own lock, so filling, firing and cleaning may
// come from any thread; callbacks are never called under it.
template <class... Args>
class CsdkResultSlot {
public:
    using Callback = Delegate<Args...>;
    enum class AfterFiring { Empty, Keep };

    // A request's own capture of the callback it started with.
    class Ticket {
    public:
        Ticket() = default;
        explicit operator bool() const { return static_cast<bool>(callback_); }
        const Callback& callback() const { return callback_; }

    private:
        friend class CsdkResultSlot;
        Callback callback_;
        uint64_t serial_ = 0;
        uint64_t epoch_ = 0;
        std::shared_ptr<std::atomic<bool>> answered_;
    };

    CsdkResultSlot() : emptyAfterFiring_(true) {}
    explicit CsdkResultSlot(AfterFiring after) : emptyAfterFiring_(after == AfterFiring::Empty) {}
    CsdkResultSlot(const CsdkResultSlot&) = delete;
    CsdkResultSlot& operator=(const CsdkResultSlot&) = delete;

    // Stores the callback in place of any earlier one; answers the request's ticket.
    Ticket Bind(Callback callback) {
        vorn::MutexLock lock(mutex_);
        current_ = std::move(callback);
        serial_ = ++nextSerial_;
        auto answered = std::make_shared<std::atomic<bool>>(false);
        if (emptyAfterFiring_ && current_) waiting_.push_back({serial_, current_, answered});
        return TicketLocked(std::move(answered));
    }
    // Direct assignment (public slots).
    void Set(Callback callback) { Bind(std::move(callback)); }
    CsdkResultSlot& operator=(Callback callback) {
        Set(std::move(callback));
        return *this;
    }
    // The ticket of what the slot holds now, for a request that starts with an assigned slot.
    Ticket Capture() const {
        vorn::MutexLock lock(mutex_);
        for (const auto& w : waiting_)
            if (w.serial == serial_) return TicketLocked(w.answered);
        return TicketLocked(std::make_shared<std::atomic<bool>>(false));
    }
    // The same for a request answered once on its own, however many requests take the
    // callback the slot holds (a slot that stays set after some results).
    Ticket CaptureOwn() const {
        vorn::MutexLock lock(mutex_);
        return TicketLocked(std::make_shared<std::atomic<bool>>(false));
    }
    Callback Get() const {
        vorn::MutexLock lock(mutex_);
        return current_;
    }
    bool IsEmpty() const { return !Get(); }
    // Empties the slot without calling anything; deliveries already queued find it cleaned.
    void Clean() {
        vorn::MutexLock lock(mutex_);
        current_ = nullptr;
        waiting_.clear();
        ++serial_;
        ++epoch_;
    }

    // Queues the call of the oldest waiting request's callback (a kept slot: of what it holds)
    // to the main thread, from any thread.
    void Fire(Args... args) {
        auto [callback, epoch] = TakeOldest();
        Deliver(std::move(callback), epoch, std::move(args)...);
    }
    // Queues the call of the request's own callback. On a slot emptied after firing, a
    // request is answered once and leaves the waiting requests.
    void Fire(const Ticket& ticket, Args... args) {
        if (!TakeTicket(ticket, false)) return;
        Deliver(ticket.callback_, ticket.epoch_, std::move(args)...);
    }

    // Public slots: the call happens at once on the main thread and through the main-thread
    // queue from any other thread, so game code never runs on a reply thread.
    void Invoke(Args... args) {
        auto [callback, epoch] = TakeOldest();
        Call(std::move(callback), epoch, std::move(args)...);
    }
    void Invoke(const Ticket& ticket, Args... args) {
        if (!TakeTicket(ticket, false)) return;
        Call(ticket.callback_, ticket.epoch_, std::move(args)...);
    }
    // The same for a result after which the slot stays set for another try: the request is
    // answered once and leaves the waiting requests, but the slot keeps what it holds.
    void InvokeKeeping(const Ticket& ticket, Args... args) {
        if (!TakeTicket(ticket, true)) return;
        Call(ticket.callback_, ticket.epoch_, std::move(args)...);
    }

    // Requests of a one-shot slot not answered yet.
    size_t WaitingCount() const {
        vorn::MutexLock lock(mutex_);
        return waiting_.size();
    }

private:
    struct Waiting {
        uint64_t serial;
        Callback callback;
        std::shared_ptr<std::atomic<bool>> answered;  // shared with the request's ticket
    };

    // The callback a plain fire answers and the clean count: a one-shot slot's oldest
    // waiting request (which leaves the slot), a kept slot's callback.
    std::pair<Callback, uint64_t> TakeOldest() {
        vorn::MutexLock lock(mutex_);
        if (!emptyAfterFiring_) return {current_, epoch_};
        while (!waiting_.empty()) {
            Waiting oldest = std::move(waiting_.front());
            waiting_.pop_front();
            if (oldest.answered->exchange(true)) continue;  // its ticket answered it already
            RefreshCurrentLocked();
            return {std::move(oldest.callback), epoch_};
        }
        current_ = nullptr;
        return {nullptr, epoch_};
    }

    Ticket TicketLocked(std::shared_ptr<std::atomic<bool>> answered) const REQUIRES(mutex_) {
        Ticket t;
        t.callback_ = current_;
        t.serial_ = serial_;
        t.epoch_ = epoch_;
        t.answered_ = std::move(answered);
        return t;
    }

    // The slot holds the newest request still waiting, or nothing.
    void RefreshCurrentLocked() REQUIRES(mutex_) {
        current_ = waiting_.empty() ? Callback() : waiting_.back().callback;
        serial_ = waiting_.empty() ? serial_ : waiting_.back().serial;
    }

    bool TakeTicket(const Ticket& ticket, bool keepHeld) {
        if (!ticket.answered_) return false;  // a ticket no slot made
        if (emptyAfterFiring_ && ticket.answered_->exchange(true)) return false;
        vorn::MutexLock lock(mutex_);
        if (!emptyAfterFiring_) return true;
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->serial != ticket.serial_) continue;
            waiting_.erase(it);
            break;
        }
        if (!keepHeld && serial_ == ticket.serial_) RefreshCurrentLocked();
        return true;
    }

    bool StillValid(uint64_t epoch) const {
        vorn::MutexLock lock(mutex_);
        return epoch == epoch_;
    }

    void Deliver(Callback callback, uint64_t epoch, Args... args) {
        CsdkSlotDelivery::QueueOnMainThread([this, callback = std::move(callback), epoch,
                                             captured = std::make_tuple(std::move(args)...)]() {
            if (!callback || !StillValid(epoch)) return;
            std::apply(callback, captured);
        });
    }

    void Call(Callback callback, uint64_t epoch, Args... args) {
        if (!callback) return;
        if (CsdkSlotDelivery::OnMainThread()) {
            if (!StillValid(epoch)) return;  // cleaned since the request was made
            callback(args...);
            return;
        }
        Deliver(std::move(callback), epoch, std::move(args)...);
    }

    const bool emptyAfterFiring_;
    mutable vorn::Mutex mutex_;
    Callback current_ GUARDED_BY(mutex_);
    std::deque<Waiting> waiting_ GUARDED_BY(mutex_);  // one-shot slots, oldest first
    uint64_t serial_ GUARDED_BY(mutex_) = 0;  // of the request the slot holds; changes with a clean
    uint64_t nextSerial_ GUARDED_BY(mutex_) = 0;
    uint64_t epoch_ GUARDED_BY(mutex_) = 0;  // changes with every clean
};

}  // namespace vorn::chat
