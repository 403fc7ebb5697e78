/*
 * Keeps a fixed-size byte array and the count of valid bytes at its front, which derived buffers
 * read and move. A negative length makes an empty array.
 */
#include "chat/connection/secondary/MemoryBuffer.h"

#include <algorithm>

namespace vorn::chat {

MemoryBuffer::MemoryBuffer(int32_t len)
    : m_nMaxBufferLen(std::max(len, 0)), m_OrgBuffer(static_cast<size_t>(std::max(len, 0))) {}

// The members initialise in declaration order, so the length is read before the vector is moved
// from.
MemoryBuffer::MemoryBuffer(std::vector<uint8_t> buffer)
    : m_nMaxBufferLen(static_cast<int32_t>(buffer.size())),
      m_OrgBuffer(std::move(buffer)),
      m_nCurPos(m_nMaxBufferLen) {}

void MemoryBuffer::Clear() {
    std::fill(m_OrgBuffer.begin(), m_OrgBuffer.end(), 0);
    m_nCurPos = 0;
}

}  // namespace vorn::chat
