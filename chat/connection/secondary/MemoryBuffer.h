#pragma once

#include <cstdint>
#include <vector>

namespace vorn::chat {

// A byte array with a write position: the end of the valid data.
class MemoryBuffer {
public:
    // A zeroed array of len bytes, nothing valid.
    explicit MemoryBuffer(int32_t len);
    // The array as it is, all of it valid.
    explicit MemoryBuffer(std::vector<uint8_t> buffer);
    virtual ~MemoryBuffer() = default;

    // Free bytes behind the valid data.
    int32_t getCapability() const { return m_nMaxBufferLen - m_nCurPos; }
    int32_t getMaxBufferLen() const { return m_nMaxBufferLen; }
    // Zeroes the whole array; nothing valid.
    virtual void Clear();

protected:
    int32_t getCurPos() const { return m_nCurPos; }
    void setCurPos(int32_t pos) { m_nCurPos = pos; }
    std::vector<uint8_t>& getOrgBuffer() { return m_OrgBuffer; }
    const std::vector<uint8_t>& getOrgBuffer() const { return m_OrgBuffer; }

    int32_t m_nMaxBufferLen = 0;
    std::vector<uint8_t> m_OrgBuffer;
    int32_t m_nCurPos = 0;
};

}  // namespace vorn::chat
