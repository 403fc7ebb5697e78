/*
 * Builds frames with a big-endian header followed by the body, where the declared lengths can be
 * set apart from the bytes really written. Setters fill in a RawFrame, Build lays it out, and
 * Concat joins frames into one stream.
 */
#pragma once

// Raw frames built byte by byte, independent of the client's encoder, so the cutter can be
// fed any header at all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::chat::test {

using Bytes = std::vector<uint8_t>;

// Most significant byte first: 26 with width 2 gives 00 1A. Width must not exceed 4, as v has 32
// bits.
inline void PutBE(Bytes& out, uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Built by chained setters: RawFrame().Op(8).Body(bytes).Build().
struct RawFrame {
    std::optional<int32_t> total;       // default: header length + body
    std::optional<int32_t> headLength;  // default: 26, or 30 for version 2
    int16_t version = 0;
    int32_t op = 1000;
    int32_t seq = 0;
    int32_t options = 0;  // written when version is 2
    Bytes body;

    RawFrame& Total(int32_t v) { return total = v, *this; }
    RawFrame& HeadLength(int32_t v) { return headLength = v, *this; }
    RawFrame& Version(int16_t v) { return version = v, *this; }
    RawFrame& Op(int32_t v) { return op = v, *this; }
    RawFrame& Seq(int32_t v) { return seq = v, *this; }
    RawFrame& Options(int32_t v) { return options = v, *this; }
    RawFrame& Body(Bytes v) { return body = std::move(v), *this; }

    Bytes Build() const {
        const int32_t head = headLength.value_or(version == 2 ? 30 : 26);
        // The default follows the declared head length, not the bytes written: HeadLength(10) with
        // a 5-byte body declares 15, though 31 bytes come out.
        const int32_t length = total.value_or(head + static_cast<int32_t>(body.size()));
        Bytes out;
        PutBE(out, static_cast<uint32_t>(length), 4);
        PutBE(out, static_cast<uint16_t>(head), 2);
        PutBE(out, static_cast<uint16_t>(version), 2);
        PutBE(out, static_cast<uint32_t>(op), 4);
        PutBE(out, static_cast<uint32_t>(seq), 4);
        const std::string pid = "prod-01";
        // Fixed 10-byte field: seven characters, then three zeros, which brings the header to 26
        // bytes.
        for (size_t i = 0; i < 10; ++i) out.push_back(i < pid.size() ? uint8_t(pid[i]) : 0);
        // A longer declared header is then padded with 0xEE, but only up to 64 bytes, so a huge or
        // negative length can't blow up the buffer.
        if (version == 2) PutBE(out, static_cast<uint32_t>(options), 4);
        while (out.size() < static_cast<size_t>(head) && out.size() < 64) out.push_back(0xEE);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace vorn::chat::test
