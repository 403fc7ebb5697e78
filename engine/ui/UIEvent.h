#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {

// An event of the UI with listeners taking Args. Listeners run in the order they were added,
// each on a copy of the list (a listener may add or remove listeners); one that fails is
// logged as an unhandled failure and the others still run. Main thread only.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Answers an id for removal.
    int AddListener(Listener listener) {
        VORN_MAIN_THREAD_ONLY("UIEvent::AddListener");
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        VORN_MAIN_THREAD_ONLY("UIEvent::RemoveListener");
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() {
        VORN_MAIN_THREAD_ONLY("UIEvent::RemoveAllListeners");
        listeners_.clear();
    }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) {
        VORN_MAIN_THREAD_ONLY("UIEvent::Invoke");
        auto listeners = listeners_;
        for (auto& [id, fn] : listeners) {
            if (!fn) continue;
            try {
                fn(args...);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace vorn::engine::ui
