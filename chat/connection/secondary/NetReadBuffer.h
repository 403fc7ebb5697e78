#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/connection/secondary/MemoryBuffer.h"

namespace vorn::chat {

// A byte buffer read front to back by little-endian readers: numbers, flags, texts with an
// unsigned 16-bit byte count, fixed-length UTF-16LE texts and counted byte runs. A reader
// that finds fewer bytes than it needs in the array writes the error to the console, answers
// 0 (or the empty text) and leaves the read position where it was.
class NetReadBuffer : public MemoryBuffer {
public:
    using MemoryBuffer::MemoryBuffer;

    std::vector<uint8_t>& getRealBuffer() { return getOrgBuffer(); }
    int32_t getMaxDataPostion() const { return getCurPos(); }
    // Clamped to the array, so no reader can be sent past it.
    void setMaxDataPostion(int32_t end);
    int32_t getPostion() const { return m_nCurReadPos; }
    // Clamped to 0 and the end of the valid data.
    void setPostion(int32_t pos);
    bool hasRemaining() const { return remaining() > 0; }
    int32_t remaining() const { return getMaxDataPostion() - m_nCurReadPos; }
    // Zeroes the array; both positions 0.
    void Clear() override;
    // Moves the unread bytes to the front.
    void Settle();

    uint8_t GetByte();
    bool GetBool();
    int16_t GetShort();
    uint16_t GetUShort();
    int32_t GetInt();
    uint32_t GetUInt();
    int64_t GetInt64();
    float GetFloat();
    // An unsigned 16-bit count, then that many bytes of UTF-8.
    std::string GetPerfixString();
    // The same; the empty text for a count of 0.
    std::string GetUTF8String();
    // nLen bytes of UTF-16LE.
    std::string FixLenString(int32_t nLen);
    // An unsigned 16-bit count, then that many bytes; nothing when fewer than 2 valid bytes
    // remain, or when the count is 0 or more than the valid bytes left (the count stays read).
    std::optional<std::vector<uint8_t>> GetFixLenBytes();

private:
    // True when n bytes from the read position lie inside the array; else the console error.
    bool Has(int32_t n, const char* reader) const;
    uint64_t ReadLittle(int32_t n);

    int32_t m_nCurReadPos = 0;
};

}  // namespace vorn::chat
