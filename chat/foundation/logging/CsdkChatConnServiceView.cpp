#include "chat/foundation/logging/CsdkChatConnServiceView.h"

#include <mutex>

namespace vorn::chat {
namespace {

std::mutex& Mutex() {
    static std::mutex m;  // guards Slot()
    return m;
}

std::shared_ptr<const CsdkChatConnServiceView>& Slot() {
    static std::shared_ptr<const CsdkChatConnServiceView> s;
    return s;
}

}  // namespace

void CsdkChatConnServiceView::Register(std::shared_ptr<const CsdkChatConnServiceView> service) {
    std::lock_guard lock(Mutex());
    Slot() = std::move(service);
}

std::shared_ptr<const CsdkChatConnServiceView> CsdkChatConnServiceView::Current() {
    std::lock_guard lock(Mutex());
    return Slot();
}

}  // namespace vorn::chat
