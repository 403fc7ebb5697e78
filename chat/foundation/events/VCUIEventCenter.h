/*
 * Runs a main-thread event bus that checks its input, consults one EventHandlerTable and turns the
 * table's mismatches and missing names into exceptions. AddHandle and RemoveHandle edit the list
 * stored under a name. Send converts its arguments and hands them to Deliver, which looks up the
 * list for exactly those types and calls its handlers in order.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/events/EventHandlerTable.h"
#include "chat/foundation/events/SendArgs.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/singleton/VComponentSingleton.h"

namespace vorn::engine {
// The qualified friend declaration below needs this class declared first.
class SceneObject;
}

namespace vorn::chat {

// The UI-side twin of VCEventCenter on an engine component: the same table and type rule,
// for the main thread, and every misuse raises (std::invalid_argument for a null name or
// handler, std::runtime_error with the report text otherwise) and changes nothing. A
// handler's failure ends the delivery and reaches the caller. Instance() is null once the
// application is quitting.
class VCUIEventCenter final : public runtime::VComponentSingleton<VCUIEventCenter> {
public:
    template <class... Args>
    void AddHandle(EventName name, const Delegate<Args...>& handler) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::AddHandle");
        static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
        if (name.IsNull() || !handler)
            throw std::invalid_argument(std::string(EventTexts::kAddNull));
        EventHandlerTable::Result r;
        // Passing false keeps an entry of another signature untouched. The one other outcome is
        // then Mismatch, for which the table has set r.entrySignature, so the dereference below is
        // valid.
        if (table_.Add(name.view(), handler, false, r) != EventHandlerTable::AddOutcome::Added) {
            throw std::runtime_error(EventTexts::AddMismatch(
                name.view(), HandlerSignature::Of<Args...>(), *r.entrySignature));
        }
    }

    template <class... Args>
    void RemoveHandle(EventName name, const Delegate<Args...>& handler) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::RemoveHandle");
        static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
        if (name.IsNull() || !handler) {
            throw std::invalid_argument(std::string(EventTexts::kRemoveNull));
        }
        EventHandlerTable::Result r;
        switch (table_.Remove(name.view(), handler, false, r)) {
            case EventHandlerTable::RemoveOutcome::Missing:
                throw std::runtime_error(EventTexts::RemoveMissing(name.view()));
            case EventHandlerTable::RemoveOutcome::Mismatch:
            // Cannot occur while Remove is called with false; listed so that both mismatch
            // outcomes share one report.
            case EventHandlerTable::RemoveOutcome::MismatchDeleted:
                throw std::runtime_error(EventTexts::RemoveMismatch(
                    name.view(), HandlerSignature::Of<Args...>(), *r.entrySignature));
            // Covers Removed and also NotFound, so an unknown handler is ignored while the name
            // still has others. Removing a name's last handler deletes its entry, and a second
            // removal then raises as Missing.
            default:
                break;
        }
    }

    template <class... A>
    void Send(EventName name, A&&... args) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::Send");
        static_assert(sizeof...(A) <= 4, "events carry at most four arguments");
        if (name.IsNull()) throw std::invalid_argument(std::string(EventTexts::kSendNull));
        // Strings made from literals or views are temporaries that live until this statement ends,
        // which spans the whole synchronous delivery.
        Deliver<detail::SendArg<A>...>(name.view(), detail::ToSendArg(std::forward<A>(args))...);
    }

    bool Content(EventName name) const {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::Content");
        // A null name gives false here instead of an exception.
        return !name.IsNull() && table_.Contains(name.view());
    }
    void Clear(EventName name) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::Clear");
        if (!name.IsNull()) table_.Clear(name.view());
    }
    void ClearAll() {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenter::ClearAll");
        table_.ClearAll();
    }

    // Writes a console trace line per delivery. Off unless the host sets it.
    void SetDebug(bool on) { isDebug_ = on; }
    bool IsDebug() const { return isDebug_; }

private:
    // Lets SceneObject construct the component despite the private constructor.
    friend class engine::SceneObject;
    VCUIEventCenter() = default;

    template <class... T>
    void Deliver(std::string_view name, const T&... args) {
        const HandlerSignature* entry = nullptr;
        // Holds the list for the whole loop. A handler that adds or removes handlers stores a new
        // list, so the change takes effect from the next send and a handler just removed may still
        // be called in this one.
        auto list = table_.Find<T...>(name, entry);
        const auto& sent = HandlerSignature::Of<T...>();
        if (!list) {
            // A null entry means the name has no handlers; otherwise the name exists with other
            // argument types.
            throw std::runtime_error(entry ? EventTexts::SendMismatch(name, sent, *entry, false)
                                           : EventTexts::SendMissing(name, sent));
        }
        for (const auto& handler : *list) handler(args...);
        // Runs after the handlers, so a nested send is traced before the outer one, and a delivery
        // ended by an exception leaves no line.
        if (isDebug_) Trace(name, sent);
    }

    void Trace(std::string_view name, const HandlerSignature& sent) const;

    EventHandlerTable table_;
    bool isDebug_ = false;  // main thread
};

}  // namespace vorn::chat
