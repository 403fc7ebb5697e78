#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::runtime {

// CRC-32 as zlib and IEEE 802.3 compute it (reflected polynomial 0xEDB88320), as a digest
// object whose digest is the 4-byte value, big-endian. The running value starts at the seed
// and the value is its complement, so the default seed gives the standard CRC-32.
class Crc32 {
public:
    static constexpr uint32_t DefaultPolynomial = 0xEDB88320u;
    static constexpr uint32_t DefaultSeed = 0xFFFFFFFFu;
    static constexpr int HashSize = 32;

    Crc32() : Crc32(DefaultPolynomial, DefaultSeed) {}
    Crc32(uint32_t polynomial, uint32_t seed);

    void Initialize() { hash_ = seed_; }
    void HashCore(std::span<const uint8_t> bytes);
    // The 4 digest bytes; the object is ready for a new computation afterwards.
    std::vector<uint8_t> HashFinal();

    static uint32_t Compute(std::span<const uint8_t> buffer) {
        return Compute(DefaultSeed, buffer);
    }
    static uint32_t Compute(uint32_t seed, std::span<const uint8_t> buffer) {
        return Compute(DefaultPolynomial, seed, buffer);
    }
    // Another polynomial builds its table for this call.
    static uint32_t Compute(uint32_t polynomial, uint32_t seed, std::span<const uint8_t> buffer);

private:
    uint32_t seed_;
    uint32_t hash_;
    std::vector<uint32_t> table_;  // another polynomial's table, built once per object
};

// The second name under which the same digest is offered.
class CRC32 : public Crc32 {
public:
    using Crc32::Crc32;
};

}  // namespace vorn::runtime
