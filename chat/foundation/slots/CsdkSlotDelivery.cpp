/*
 * Hands slot deliveries to the loom's main-thread queue with zero delay and tells callers whether
 * they already run there.
 */
#include "chat/foundation/slots/CsdkSlotDelivery.h"

#include "engine/core/Engine.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

void CsdkSlotDelivery::QueueOnMainThread(std::function<void()> action) {
    runtime::VSLoom::QueueOnMainThread(std::move(action), 0.0f);
}

bool CsdkSlotDelivery::OnMainThread() {
    return engine::Engine::IsMainThread();
}

}  // namespace vorn::chat
