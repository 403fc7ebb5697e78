#pragma once

#include "chat/foundation/events/Delegate.h"

namespace vorn::chat {

// A bus handler that reaches its object while it lives; its identity is (object, operation),
// so the same pair removes it. The object derives from enable_shared_from_this.
template <class... Args, class T, class Method>
Delegate<Args...> WeakHandler(T* self, const char* operation, Method method) {
    return Delegate<Args...>(self, operation,
                             [weak = self->weak_from_this(), method](const Args&... args) {
                                 if (auto locked = weak.lock()) ((*locked).*method)(args...);
                             });
}

}  // namespace vorn::chat
