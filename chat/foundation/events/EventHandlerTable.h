#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/events/HandlerSignature.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Event names as the buses take them. A null name (nullptr, or a view without data) is a
// caller error that the buses reject.
class EventName {
public:
    EventName(std::nullptr_t) {}
    EventName(const char* s) : s_(s ? std::string_view(s) : std::string_view()), null_(!s) {}
    EventName(const std::string& s) : s_(s), null_(false) {}
    EventName(std::string_view s) : s_(s), null_(s.data() == nullptr) {}

    bool IsNull() const { return null_; }
    std::string_view view() const { return s_; }

private:
    std::string_view s_;
    bool null_ = true;
};

// The map from event name to one list of handlers of one signature, shared by the chat bus
// and the UI bus. The map is guarded by a reader-writer lock; a handler list is immutable
// once stored (each change stores a new list), so a delivery keeps the list it looked up and
// calls it outside the lock.
class EventHandlerTable {
public:
    template <class... Args>
    using List = std::vector<Delegate<Args...>>;

    enum class AddOutcome { Added, Mismatch, Replaced };
    enum class RemoveOutcome { Removed, NotFound, Missing, Mismatch, MismatchDeleted };

    struct Result {
        const HandlerSignature* entrySignature = nullptr;  // the name's signature before the change
    };

    // Appends; on a name of another signature either replaces its entry by one holding only
    // the handler (replaceOnMismatch) or changes nothing.
    template <class... Args>
    AddOutcome Add(std::string_view name, const Delegate<Args...>& handler, bool replaceOnMismatch,
                   Result& result) {
        if constexpr (!detail::kCanonical<Args...>)
            return Add(name, handler.template Rebind<detail::CanonicalArg<Args>...>(),
                       replaceOnMismatch, result);
        const auto& sig = HandlerSignature::Of<Args...>();
        vorn::WriterLock lock(mutex_);
        auto it = map_.find(name);
        if (it == map_.end()) {
            map_.emplace(
                std::string(name),
                Entry{&sig, std::make_shared<const List<Args...>>(List<Args...>{handler})});
            return AddOutcome::Added;
        }
        result.entrySignature = it->second.signature;
        if (!(*it->second.signature == sig)) {
            if (!replaceOnMismatch) return AddOutcome::Mismatch;
            it->second = Entry{&sig, std::make_shared<const List<Args...>>(List<Args...>{handler})};
            return AddOutcome::Replaced;
        }
        const auto& old = *static_cast<const List<Args...>*>(it->second.list.get());
        auto next = std::make_shared<List<Args...>>();
        next->reserve(old.size() + 1);
        *next = old;
        next->push_back(handler);
        it->second.list = std::move(next);
        return AddOutcome::Added;
    }

    // Takes out the last equal occurrence; an emptied entry is deleted. On a name of another
    // signature either deletes its entry (deleteOnMismatch) or changes nothing.
    template <class... Args>
    RemoveOutcome Remove(std::string_view name, const Delegate<Args...>& handler,
                         bool deleteOnMismatch, Result& result) {
        if constexpr (!detail::kCanonical<Args...>)
            return Remove(name, handler.template Rebind<detail::CanonicalArg<Args>...>(),
                          deleteOnMismatch, result);
        const auto& sig = HandlerSignature::Of<Args...>();
        vorn::WriterLock lock(mutex_);
        auto it = map_.find(name);
        if (it == map_.end()) return RemoveOutcome::Missing;
        result.entrySignature = it->second.signature;
        if (!(*it->second.signature == sig)) {
            if (!deleteOnMismatch) return RemoveOutcome::Mismatch;
            map_.erase(it);
            return RemoveOutcome::MismatchDeleted;
        }
        const auto& old = *static_cast<const List<Args...>*>(it->second.list.get());
        for (size_t i = old.size(); i-- > 0;) {
            if (old[i] == handler) {
                if (old.size() == 1) {
                    map_.erase(it);
                } else {
                    auto next = std::make_shared<List<Args...>>(old);
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                    it->second.list = std::move(next);
                }
                return RemoveOutcome::Removed;
            }
        }
        return RemoveOutcome::NotFound;
    }

    // The name's list when its signature is exactly Args; otherwise null, with the entry's
    // signature in *entrySignature (null when the name has no entry). Args are the send's
    // argument types, integers already by width and signedness.
    template <class... Args>
        requires detail::kCanonical<Args...>
    std::shared_ptr<const List<Args...>> Find(std::string_view name,
                                              const HandlerSignature*& entrySignature) const {
        const auto& sig = HandlerSignature::Of<Args...>();
        vorn::ReaderLock lock(mutex_);
        auto it = map_.find(name);
        if (it == map_.end()) {
            entrySignature = nullptr;
            return nullptr;
        }
        entrySignature = it->second.signature;
        if (!(*it->second.signature == sig)) return nullptr;
        return std::static_pointer_cast<const List<Args...>>(it->second.list);
    }

    bool Contains(std::string_view name) const;
    void Clear(std::string_view name);
    void ClearAll();
    size_t size() const;

private:
    struct Entry {
        const HandlerSignature* signature;
        std::shared_ptr<const void> list;  // const List<Args...> of the signature
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    mutable vorn::SharedMutex mutex_;
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> map_ GUARDED_BY(mutex_);
};

// The report texts of both buses.
namespace EventTexts {

inline constexpr std::string_view kAddNull = "params not allowed null! as msgName or handle";
inline constexpr std::string_view kRemoveNull = "msgName or handle not allowed null";
inline constexpr std::string_view kSendNull = "msgName can not be null";

std::string AddMismatch(std::string_view name, const HandlerSignature& added,
                        const HandlerSignature& existing);
std::string RemoveMissing(std::string_view name);
std::string RemoveMismatch(std::string_view name, const HandlerSignature& removed,
                           const HandlerSignature& existing);
std::string SendMissing(std::string_view name, const HandlerSignature& sent);
// The chat bus prefixes the three-argument form with "=> EventCenter VCEventCenter ".
std::string SendMismatch(std::string_view name, const HandlerSignature& sent,
                         const HandlerSignature& existing, bool chatBusThreeArgPrefix);
std::string HandlerFailed(std::string_view bus, std::string_view name, std::exception_ptr e);

}  // namespace EventTexts

}  // namespace vorn::chat
