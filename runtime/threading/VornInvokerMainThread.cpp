#include "runtime/threading/VornInvokerMainThread.h"

#include "engine/core/Debug.h"

namespace vorn::runtime {
namespace {
std::mutex s_mutex;  // guards s_instance; held while appending so a destroy cannot race it
VornInvokerMainThread* s_instance = nullptr;
}  // namespace

bool VornInvokerMainThread::InvokeInMainThread(std::function<void()> action) {
    std::lock_guard lock(s_mutex);
    if (!s_instance) {
        engine::Debug::LogWarning(
            "VornInvokerMainThread.InvokeInMainThread: no VornInvokerMainThread in the scene, the "
            "action is dropped");
        return false;
    }
    std::lock_guard l(s_instance->mutex_);
    s_instance->_dList.push_back(std::move(action));
    return true;
}

void VornInvokerMainThread::Awake() {
    std::lock_guard lock(s_mutex);
    s_instance = this;
}

void VornInvokerMainThread::OnDestroy() {
    std::lock_guard lock(s_mutex);
    if (s_instance == this) s_instance = nullptr;
}

void VornInvokerMainThread::Update() {
    // The length is read again before each step, so actions appended by the run (or by other
    // threads meanwhile) run in this pass too; each failure is logged and the run goes on.
    size_t i = 0;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard l(mutex_);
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
