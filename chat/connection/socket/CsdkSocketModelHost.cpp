/*
 * Holds the registered host behind one mutex and supplies the default worker for jobs.
 */
#include "chat/connection/socket/CsdkSocketModelHost.h"

#include "engine/core/ThreadSafety.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

struct Registered {
    Mutex mutex;
    std::shared_ptr<CsdkSocketModelHost> host GUARDED_BY(mutex);
};

Registered& Slot() {
    // Never deleted, so the mutex stays usable while other statics are being destroyed at exit.
    static Registered* slot = new Registered();
    return *slot;
}

}  // namespace

void CsdkSocketModelHost::RunAsync(std::function<void()> job) {
    runtime::VSLoom::RunAsync(std::move(job));
}

void CsdkSocketModelHost::SetCurrent(std::shared_ptr<CsdkSocketModelHost> host) {
    auto& slot = Slot();
    MutexLock lock(slot.mutex);
    slot.host = std::move(host);
}

std::shared_ptr<CsdkSocketModelHost> CsdkSocketModelHost::Current() {
    auto& slot = Slot();
    MutexLock lock(slot.mutex);
    // The copy keeps the host alive for the caller after another is registered.
    return slot.host;
}

}  // namespace vorn::chat
