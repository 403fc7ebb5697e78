#pragma once

#include <atomic>
#include <memory>

namespace vorn::chat {

// A conversation's configuration. One object may be shared by many conversations (the
// shared default), read and written from several threads: the count is atomic.
class CsdkChatConversationConf {
public:
    CsdkChatConversationConf() = default;
    CsdkChatConversationConf(const CsdkChatConversationConf& other)
        : m_newestMsgItemCount(other.NewestMsgItemCount()) {}
    CsdkChatConversationConf& operator=(const CsdkChatConversationConf& other) {
        SetNewestMsgItemCount(other.NewestMsgItemCount());
        return *this;
    }

    // How many of the newest messages the conversation keeps.
    int NewestMsgItemCount() const { return m_newestMsgItemCount.load(std::memory_order_relaxed); }
    // A negative count stores 0.
    void SetNewestMsgItemCount(int count) {
        m_newestMsgItemCount.store(count < 0 ? 0 : count, std::memory_order_relaxed);
    }

private:
    std::atomic<int> m_newestMsgItemCount{0};
};

}  // namespace vorn::chat
