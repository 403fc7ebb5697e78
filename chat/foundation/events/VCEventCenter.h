#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/events/EventHandlerTable.h"
#include "chat/foundation/events/SendArgs.h"
#include "chat/foundation/events/VCEventCenterException.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// The chat SDK's in-process event bus: one handler list per event name ("VCE." keys), zero
// to four arguments. A send reaches a name's handlers only when its argument types equal
// theirs exactly and in order (integers by width and signedness: long long and int64_t are
// one type); delivery is synchronous on the sending thread in registration order. In the
// default (unsafe) mode misuse is reported as a console warning while debug is on and
// otherwise ignored; in safe mode it raises VCEventCenterException.
//
// Any thread: the table is guarded (EventHandlerTable) and the flags are atomic. Handlers
// run outside every lock, so they may add, remove and send; a handler that throws is
// reported on the console and the delivery goes on with the next handler, so a failure
// never unwinds into the sender (often a socket or HTTP thread).
//
// One per process through Instance(): created on first use and never destroyed, so the
// objects torn down by the static clean-up at exit (the facade's and the login's
// subscriptions) still find the bus they unsubscribe from, in whatever order the clean-up runs.
class VCEventCenter : public runtime::VLockSingleton<VCEventCenter> {
public:
    VCEventCenter(const VCEventCenter&) = delete;
    VCEventCenter& operator=(const VCEventCenter&) = delete;

    static std::shared_ptr<VCEventCenter> Instance() {
        static const auto* const bus =
            new std::shared_ptr<VCEventCenter>(new VCEventCenter());  // never freed
        return *bus;
    }

    // A null name or handler raises std::invalid_argument in every mode.
    template <class... Args>
    void AddHandle(EventName name, const Delegate<Args...>& handler) {
        static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
        if (name.IsNull() || !handler)
            throw std::invalid_argument(std::string(EventTexts::kAddNull));
        EventHandlerTable::Result r;
        bool unsafe = UnSafeMode();
        auto outcome = table_.Add(name.view(), handler, unsafe, r);
        if (outcome != EventHandlerTable::AddOutcome::Added) {
            Report(EventTexts::AddMismatch(name.view(), HandlerSignature::Of<Args...>(),
                                           *r.entrySignature),
                   unsafe);
        }
    }

    template <class... Args>
    void RemoveHandle(EventName name, const Delegate<Args...>& handler) {
        static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
        if (name.IsNull() || !handler) {
            throw std::invalid_argument(std::string(EventTexts::kRemoveNull));
        }
        EventHandlerTable::Result r;
        bool unsafe = UnSafeMode();
        switch (table_.Remove(name.view(), handler, unsafe, r)) {
            case EventHandlerTable::RemoveOutcome::Missing:
                Report(EventTexts::RemoveMissing(name.view()), unsafe);
                break;
            case EventHandlerTable::RemoveOutcome::Mismatch:
            case EventHandlerTable::RemoveOutcome::MismatchDeleted:
                Report(EventTexts::RemoveMismatch(name.view(), HandlerSignature::Of<Args...>(),
                                                  *r.entrySignature),
                       unsafe);
                break;
            default:
                break;
        }
    }

    // Text arguments of any kind (literals, views) count as std::string.
    template <class... A>
    void Send(EventName name, A&&... args) {
        static_assert(sizeof...(A) <= 4, "events carry at most four arguments");
        if (isSendSilent_.load(std::memory_order_acquire)) return;
        if (name.IsNull()) {
            ReportNullName();
            return;
        }
        Deliver<detail::SendArg<A>...>(name.view(), detail::ToSendArg(std::forward<A>(args))...);
    }

    bool CheckHandle(EventName name) const {
        return !name.IsNull() && table_.Contains(name.view());
    }
    void Clear(EventName name) {
        if (!name.IsNull()) table_.Clear(name.view());
    }
    void ClearAll() { table_.ClearAll(); }
    // Empties the bus and drops every send until CloseSendSilent.
    void ClearAllAndSilent() {
        isSendSilent_.store(true, std::memory_order_release);
        table_.ClearAll();
    }
    void CloseSendSilent() { isSendSilent_.store(false, std::memory_order_release); }
    bool IsSendSilent() const { return isSendSilent_.load(std::memory_order_acquire); }
    void SetDebugMode(bool on) { debugMode_.store(on, std::memory_order_relaxed); }
    bool DebugMode() const { return debugMode_.load(std::memory_order_relaxed); }
    bool UnSafeMode() const { return unSafeMode_.load(std::memory_order_relaxed); }
    void UnSafeMode(bool on) { unSafeMode_.store(on, std::memory_order_relaxed); }

protected:
    friend class runtime::VLockSingleton<VCEventCenter>;
    VCEventCenter() = default;

private:
    template <class... T>
    void Deliver(std::string_view name, const T&... args) {
        const HandlerSignature* entry = nullptr;
        auto list = table_.Find<T...>(name, entry);
        if (!list) {
            const auto& sent = HandlerSignature::Of<T...>();
            Report(entry ? EventTexts::SendMismatch(name, sent, *entry, true)
                         : EventTexts::SendMissing(name, sent),
                   UnSafeMode());
            return;
        }
        for (const auto& handler : *list) {
            try {
                handler(args...);
            } catch (...) {
                ReportHandlerFailure(name, std::current_exception());
            }
        }
    }

    // Unsafe: a console warning while debug is on. Safe: VCEventCenterException.
    void Report(const std::string& text, bool unsafe) const;
    void ReportNullName() const;
    void ReportHandlerFailure(std::string_view name, std::exception_ptr e) const;

    EventHandlerTable table_;
    std::atomic<bool> unSafeMode_{true};
    std::atomic<bool> debugMode_{false};
    std::atomic<bool> isSendSilent_{false};
};

}  // namespace vorn::chat
