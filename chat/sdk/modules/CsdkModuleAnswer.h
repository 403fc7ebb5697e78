#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"
#include "engine/core/Engine.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

// How the public modules answer callbacks the game handed to an operation: always on the main
// thread, so game code never runs on a worker or socket thread.
class CsdkModuleAnswer {
public:
    // The callback as it reaches the game: called at once when the answer comes on the main
    // thread, queued there otherwise. A null callback stays null.
    template <class... Args>
    static Delegate<Args...> OnMainThread(Delegate<Args...> callback) {
        if (!callback) return {};
        return Delegate<Args...>([callback = std::move(callback)](const Args&... args) {
            if (engine::Engine::IsMainThread()) return callback(args...);
            runtime::VSLoom::QueueOnMainThread([callback, args...] { callback(args...); });
        });
    }

    // Queues (code, text, rest...) to the main thread; nothing for a null callback.
    template <class... Args, class... Rest>
    static void Queue(const Delegate<Args...>& callback, CsdkChatCode code, std::string text,
                      Rest&&... rest) {
        if (!callback) return;
        runtime::VSLoom::QueueOnMainThread(
            [callback, code, text = std::move(text), ... rest = std::forward<Rest>(rest)] {
                callback(code, text, rest...);
            });
    }

    // The text of an operation the SDK offers but does not carry out.
    static std::string UnsupportedText(std::string_view operation) {
        return std::string(operation) + " api not support now";
    }

    // Such an operation answers once, on the main thread, with CODE_ERROR and that text (and
    // the given trailing values), so a caller never waits for ever.
    template <class... Args, class... Rest>
    static void Unsupported(std::string_view operation, const Delegate<Args...>& callback,
                            Rest&&... rest) {
        Queue(callback, CsdkChatCode::CODE_ERROR, UnsupportedText(operation),
              std::forward<Rest>(rest)...);
    }
};

}  // namespace vorn::chat
