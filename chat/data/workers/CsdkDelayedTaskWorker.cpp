/*
 * Binds a timer id to a worker with one atomic exchange from 0, so a second bind changes nothing
 * until UnbindWork.
 */
#include "chat/data/workers/CsdkDelayedTaskWorker.h"

#include "runtime/threading/ThreadActionWorker.h"

namespace vorn::chat {

void CsdkDelayedTaskWorker::BindWorkID(int32_t id) {
    int32_t unbound = 0;
    _workID.compare_exchange_strong(unbound, id);
}

void CsdkDelayedTaskWorker::RunAsync(std::function<void()> action) {
    runtime::ThreadActionWorker::Add(std::move(action), "CsdkDelayedTaskWorker.RunAsync");
}

}  // namespace vorn::chat
