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
    // Actions the run appends run in this pass too; other threads' wait for the next frame.
    _dList.DrainWithFollowUps();
}

}  // namespace vorn::runtime
