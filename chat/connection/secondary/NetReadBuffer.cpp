/*
 * Turns a byte array into typed values while moving a read position forward. Most readers first
 * ask Has whether the bytes exist, then let ReadLittle or a text decoder take them, so a failed
 * read yields a default and moves nothing. Has measures against the whole array, while remaining,
 * setPostion and Settle work with the end of the valid data.
 */
#include "chat/connection/secondary/NetReadBuffer.h"

#include <algorithm>
#include <cstring>

#include "chat/connection/secondary/CommonFunc.h"
#include "engine/core/Debug.h"
#include "runtime/bytes/VBitConverter.h"

namespace vorn::chat {

void NetReadBuffer::setMaxDataPostion(int32_t end) {
    setCurPos(std::clamp(end, 0, m_nMaxBufferLen));
    // A lower end pulls the read position back with it, so remaining() is not negative after this
    // call.
    m_nCurReadPos = std::min(m_nCurReadPos, getCurPos());
}

void NetReadBuffer::setPostion(int32_t pos) {
    m_nCurReadPos = std::clamp(pos, 0, std::max(0, getMaxDataPostion()));
}

void NetReadBuffer::Clear() {
    MemoryBuffer::Clear();
    m_nCurReadPos = 0;
}

// Makes room behind unread data. With the end at 10 and the read position at 6, bytes 6 to 9 move
// to 0 to 3, the end becomes 4 and reading restarts at 0. When everything has been read, the array
// is zeroed instead.
void NetReadBuffer::Settle() {
    const int32_t end = getMaxDataPostion();
    if (end <= 0) return;
    if (m_nCurReadPos >= end) {
        Clear();
        return;
    }
    auto& bytes = getOrgBuffer();
    const int32_t rest = end - m_nCurReadPos;
    // Source and target can overlap, which memmove allows and memcpy does not.
    std::memmove(bytes.data(), bytes.data() + m_nCurReadPos, static_cast<size_t>(rest));
    setCurPos(rest);
    m_nCurReadPos = 0;
}

bool NetReadBuffer::Has(int32_t n, const char* reader) const {
    // The length is subtracted from the array size rather than added to the position, so a large n
    // cannot overflow the sum.
    if (n >= 0 && m_nCurReadPos >= 0 && m_nCurReadPos <= m_nMaxBufferLen - n) return true;
    engine::Debug::LogError(std::string("NetReadBuffer.") + reader + ": " + std::to_string(n) +
                            " bytes wanted at " + std::to_string(m_nCurReadPos) + " of " +
                            std::to_string(m_nMaxBufferLen));
    return false;
}

// Builds the value from the highest byte down: 34 12 gives 0x12, then 0x1234. It checks no bounds
// itself, so callers must pass Has first.
uint64_t NetReadBuffer::ReadLittle(int32_t n) {
    uint64_t v = 0;
    const auto& bytes = getOrgBuffer();
    for (int32_t i = n - 1; i >= 0; --i) v = (v << 8) | bytes[m_nCurReadPos + i];
    m_nCurReadPos += n;
    return v;
}

uint8_t NetReadBuffer::GetByte() {
    return Has(1, "GetByte") ? static_cast<uint8_t>(ReadLittle(1)) : 0;
}

bool NetReadBuffer::GetBool() {
    return Has(1, "GetBool") && ReadLittle(1) != 0;
}

int16_t NetReadBuffer::GetShort() {
    return Has(2, "GetShort") ? static_cast<int16_t>(ReadLittle(2)) : 0;
}

uint16_t NetReadBuffer::GetUShort() {
    return Has(2, "GetUShort") ? static_cast<uint16_t>(ReadLittle(2)) : 0;
}

int32_t NetReadBuffer::GetInt() {
    return Has(4, "GetInt") ? static_cast<int32_t>(ReadLittle(4)) : 0;
}

uint32_t NetReadBuffer::GetUInt() {
    return Has(4, "GetUInt") ? static_cast<uint32_t>(ReadLittle(4)) : 0;
}

int64_t NetReadBuffer::GetInt64() {
    return Has(8, "GetInt64") ? static_cast<int64_t>(ReadLittle(8)) : 0;
}

float NetReadBuffer::GetFloat() {
    if (!Has(4, "GetFloat")) return 0;
    const auto bits = static_cast<uint32_t>(ReadLittle(4));
    float v;
    // Copies the bit pattern instead of converting the number: 00 00 80 3F becomes 0x3F800000,
    // which is 1.0f.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string NetReadBuffer::GetPerfixString() {
    if (!Has(2, "GetPerfixString")) return {};
    const int32_t start = m_nCurReadPos;
    const auto count = static_cast<int32_t>(ReadLittle(2));
    if (!Has(count, "GetPerfixString")) {
        // Steps back over the count as well, so a text that is cut short leaves the position where
        // the call found it.
        m_nCurReadPos = start;
        return {};
    }
    const auto& bytes = getOrgBuffer();
    std::string text = CommonFunc::Decode({bytes.data() + m_nCurReadPos, size_t(count)});
    m_nCurReadPos += count;
    return text;
}

std::string NetReadBuffer::GetUTF8String() {
    if (!Has(2, "GetUTF8String")) return {};
    const int32_t start = m_nCurReadPos;
    const auto count = static_cast<int32_t>(ReadLittle(2));
    // An empty text still uses up its two count bytes.
    if (count == 0) return {};
    if (!Has(count, "GetUTF8String")) {
        m_nCurReadPos = start;
        return {};
    }
    const auto& bytes = getOrgBuffer();
    std::string text = CommonFunc::Decode({bytes.data() + m_nCurReadPos, size_t(count)});
    m_nCurReadPos += count;
    return text;
}

// nLen counts bytes, not characters, so four UTF-16 units need 8. Has refuses a negative length.
std::string NetReadBuffer::FixLenString(int32_t nLen) {
    if (!Has(nLen, "FixLenString")) return {};
    const auto& bytes = getOrgBuffer();
    std::string text =
        runtime::VBitConverter::ToUnicodeString({bytes.data() + m_nCurReadPos, size_t(nLen)});
    m_nCurReadPos += nLen;
    return text;
}

std::optional<std::vector<uint8_t>> NetReadBuffer::GetFixLenBytes() {
    if (remaining() < 2) return std::nullopt;
    const auto count = static_cast<int32_t>(ReadLittle(2));
    // remaining() no longer includes the count here: with 5 valid bytes and a count of 4, only 3
    // are left and nothing is returned. Unlike the other readers, this one logs no error.
    if (count == 0 || count > remaining()) return std::nullopt;
    const auto& bytes = getOrgBuffer();
    std::vector<uint8_t> out(bytes.begin() + m_nCurReadPos, bytes.begin() + m_nCurReadPos + count);
    m_nCurReadPos += count;
    return out;
}

}  // namespace vorn::chat
