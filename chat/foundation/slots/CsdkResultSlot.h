#pragma once

#include <atomic>
#include <cstdint>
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
// leaves the earlier caller without one. The plain Fire keeps the slot's form and captures
// whatever the slot holds when the result is fired.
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
        return TicketLocked();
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
        return TicketLocked();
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
        ++serial_;
        ++epoch_;
    }

    // Queues the call of the slot's callback to the main thread, from any thread.
    void Fire(Args... args) {
        auto [callback, epoch] = TakeCurrent();
        Deliver(std::move(callback), epoch, std::move(args)...);
    }
    // Queues the call of the request's own callback. On a slot emptied after firing, a
    // request is answered once; the slot is emptied when it still holds that request.
    void Fire(const Ticket& ticket, Args... args) {
        if (!TakeTicket(ticket)) return;
        Deliver(ticket.callback_, ticket.epoch_, std::move(args)...);
    }

    // Public slots: the call happens at once on the main thread and through the main-thread
    // queue from any other thread, so game code never runs on a reply thread.
    void Invoke(Args... args) {
        auto [callback, epoch] = TakeCurrent();
        Call(std::move(callback), epoch, std::move(args)...);
    }
    void Invoke(const Ticket& ticket, Args... args) {
        if (!TakeTicket(ticket)) return;
        Call(ticket.callback_, ticket.epoch_, std::move(args)...);
    }

private:
    // What the slot holds now and its clean count; a slot emptied after firing lets it go.
    std::pair<Callback, uint64_t> TakeCurrent() {
        vorn::MutexLock lock(mutex_);
        std::pair<Callback, uint64_t> taken{current_, epoch_};
        if (emptyAfterFiring_) current_ = nullptr;
        return taken;
    }

    Ticket TicketLocked() const REQUIRES(mutex_) {
        Ticket t;
        t.callback_ = current_;
        t.serial_ = serial_;
        t.epoch_ = epoch_;
        t.answered_ = std::make_shared<std::atomic<bool>>(false);
        return t;
    }

    bool TakeTicket(const Ticket& ticket) {
        if (!ticket.answered_) return false;  // a ticket no slot made
        if (emptyAfterFiring_ && ticket.answered_->exchange(true)) return false;
        vorn::MutexLock lock(mutex_);
        if (emptyAfterFiring_ && serial_ == ticket.serial_) current_ = nullptr;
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
            callback(args...);
            return;
        }
        Deliver(std::move(callback), epoch, std::move(args)...);
    }

    const bool emptyAfterFiring_;
    mutable vorn::Mutex mutex_;
    Callback current_ GUARDED_BY(mutex_);
    uint64_t serial_ GUARDED_BY(mutex_) = 0;  // changes with every fill and clean
    uint64_t nextSerial_ GUARDED_BY(mutex_) = 0;
    uint64_t epoch_ GUARDED_BY(mutex_) = 0;  // changes with every clean
};

}  // namespace vorn::chat
