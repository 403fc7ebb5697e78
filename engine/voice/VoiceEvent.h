#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::voice {

// A subscription to a VoiceEvent; ends when reset or destroyed. It outlives its event safely:
// once the event is gone, resetting it does nothing.
class VoiceSubscription {
public:
    VoiceSubscription() = default;
    VoiceSubscription(std::weak_ptr<void> owner, std::function<void()> unsubscribe)
        : owner_(std::move(owner)), unsubscribe_(std::move(unsubscribe)) {}
    VoiceSubscription(VoiceSubscription&& o) noexcept { *this = std::move(o); }
    VoiceSubscription& operator=(VoiceSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            owner_ = std::move(o.owner_);
            unsubscribe_ = std::exchange(o.unsubscribe_, nullptr);
        }
        return *this;
    }
    VoiceSubscription(const VoiceSubscription&) = delete;
    VoiceSubscription& operator=(const VoiceSubscription&) = delete;
    ~VoiceSubscription() { Reset(); }

    // True while the handler is subscribed to an event that still exists.
    bool active() const { return unsubscribe_ && !owner_.expired(); }
    void Reset() {
        if (auto owner = owner_.lock(); owner && unsubscribe_) unsubscribe_();
        unsubscribe_ = nullptr;
        owner_.reset();
    }

private:
    std::weak_ptr<void> owner_;
    std::function<void()> unsubscribe_;
};

// A completion event of the voice service: handlers subscribed in order, raised by the
// service's poll. A handler that throws is reported on the console and the next one still
// runs. Main thread only, as the voice service.
template <class... Args>
class VoiceEvent {
public:
    using Handler = std::function<void(Args...)>;

    VoiceEvent() : handlers_(std::make_shared<List>()) {}
    VoiceEvent(const VoiceEvent&) = delete;
    VoiceEvent& operator=(const VoiceEvent&) = delete;

    [[nodiscard]] VoiceSubscription Subscribe(Handler handler) {
        VORN_MAIN_THREAD_ONLY("VoiceEvent::Subscribe");
        const int id = ++nextId_;
        handlers_->push_back({id, std::move(handler)});
        std::weak_ptr<List> list = handlers_;
        return VoiceSubscription(handlers_, [list, id] {
            if (auto l = list.lock())
                std::erase_if(*l, [id](const Entry& e) { return e.id == id; });
        });
    }
    size_t count() const { return handlers_->size(); }

    // Calls the handlers subscribed now; one unsubscribed by an earlier handler is skipped.
    void Raise(Args... args) const {
        VORN_MAIN_THREAD_ONLY("VoiceEvent::Raise");
        const List snapshot = *handlers_;
        for (const auto& entry : snapshot) {
            if (!Subscribed(entry.id)) continue;
            try {
                entry.handler(args...);
            } catch (...) {
                Debug::LogError("voice event handler failed: " +
                                Debug::Describe(std::current_exception()));
            }
        }
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    bool Subscribed(int id) const {
        for (const auto& e : *handlers_)
            if (e.id == id) return true;
        return false;
    }

    std::shared_ptr<List> handlers_;
    int nextId_ = 0;
};

}  // namespace vorn::engine::voice
