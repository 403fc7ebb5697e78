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
    s_instance->_dList.Queue(std::move(action));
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
    // Actions appended by the run (or by other threads meanwhile) run in this pass too.
    _dList.DrainUntilEmpty();
}

}  // namespace vorn::runtime
