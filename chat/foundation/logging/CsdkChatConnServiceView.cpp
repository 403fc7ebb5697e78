/*
 * Keeps one process-wide service pointer behind a mutex; Register replaces it and Current returns
 * a shared copy, so a caller's service stays alive even if another is registered meanwhile.
 */
#include "chat/foundation/logging/CsdkChatConnServiceView.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

vorn::Mutex& Mutex() {
    static vorn::Mutex m;
    return m;
}

std::shared_ptr<const CsdkChatConnServiceView>& Slot() REQUIRES(Mutex()) {
    static std::shared_ptr<const CsdkChatConnServiceView> s;
    return s;
}

}  // namespace

void CsdkChatConnServiceView::Register(std::shared_ptr<const CsdkChatConnServiceView> service) {
    vorn::MutexLock lock(Mutex());
    Slot() = std::move(service);
}

std::shared_ptr<const CsdkChatConnServiceView> CsdkChatConnServiceView::Current() {
    vorn::MutexLock lock(Mutex());
    return Slot();
}

}  // namespace vorn::chat
