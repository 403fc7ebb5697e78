#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// "vorn::chat::CsdkChat" of a type, for messages and SelfName.
std::string SingletonTypeName(const char* mangled);

// The lazy instance of a locked singleton base: created once under the type's own lock, the
// init hook run inside the lock, the instance published only once the hook has returned.
// Holders keep a shared reference, so a Dispose racing an access never frees what the other
// thread is using.
template <class T>
class SingletonSlot {
public:
    // Make builds the object, Init runs its hook.
    template <class Make, class Init>
    std::shared_ptr<T> Get(Make&& make, Init&& init) {
        vorn::RecursiveMutexLock lock(mutex_);
        if (instance_) return instance_;
        // Only the creating thread can be here while creating: its hook asked for itself.
        if (creating_)
            throw std::logic_error(SingletonTypeName(typeid(T).name()) +
                                   ".Instance read inside its own OnSingletonInit");
        creating_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{creating_};
        std::shared_ptr<T> made = make();
        init(*made);
        instance_ = std::move(made);
        return instance_;
    }

    // Forgets the instance if it is still `self` (an old instance cannot dispose a newer one).
    void Forget(const T* self) {
        std::shared_ptr<T> gone;  // released outside the lock
        vorn::RecursiveMutexLock lock(mutex_);
        if (instance_.get() == self) gone = std::move(instance_);
    }

    std::shared_ptr<T> Peek() {
        vorn::RecursiveMutexLock lock(mutex_);
        return instance_;
    }

private:
    vorn::RecursiveMutex mutex_;  // the per-type lock (re-entrant)
    std::shared_ptr<T> instance_ GUARDED_BY(mutex_);
    bool creating_ GUARDED_BY(mutex_) = false;
};

}  // namespace vorn::runtime
