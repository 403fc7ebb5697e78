#include "runtime/threading/VornInvokerMainThread.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {
namespace {
// Held while appending too, so a destroy cannot race it.
vorn::Mutex s_mutex;
VornInvokerMainThread* s_instance GUARDED_BY(s_mutex) = nullptr;
}  // namespace

bool VornInvokerMainThread::InvokeInMainThread(std::function<void()> action) {
    vorn::MutexLock lock(s_mutex);
    if (!s_instance) {
        engine::Debug::LogWarning(
            "VornInvokerMainThread.InvokeInMainThread: no VornInvokerMainThread in the scene, the "
            "action is dropped");
        return false;
    }
    vorn::MutexLock l(s_instance->mutex_);
    s_instance->_dList.push_back(std::move(action));
    return true;
}

void VornInvokerMainThread::Awake() {
    vorn::MutexLock lock(s_mutex);
    s_instance = this;
}

void VornInvokerMainThread::OnDestroy() {
    vorn::MutexLock lock(s_mutex);
    if (s_instance == this) s_instance = nullptr;
}

void VornInvokerMainThread::Update() {
    // The length is read again before each step, so actions appended by the run (or by other
    // threads meanwhile) run in this pass too; each failure is logged and the run goes on.
    size_t i = 0;
    for (;;) {
        std::function<void()> action;
        {
            vorn::MutexLock l(mutex_);
            if (i >= _dList.size()) {
                _dList.clear();
                return;
            }
            action = _dList[i];
        }
        ++i;
        if (!action) continue;
        try {
            action();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace vorn::runtime
