/*
 * Numbers threads and stamps each received message with its creating thread.
 */
#include "chat/connection/socket/VImMsgBase.h"

#include <atomic>

namespace vorn::chat {

int32_t VImThreadId() {
    static std::atomic<int32_t> next{1};
    // Drawn once per thread, on its first call.
    thread_local const int32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

VImMsgBase::VImMsgBase(int32_t opType, int32_t repType, int32_t seq)
    : opType_(opType), repType_(repType), tid_(VImThreadId()), seq_(seq) {}

}  // namespace vorn::chat
