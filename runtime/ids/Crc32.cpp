/*
 * Computes a CRC-32 with a chosen polynomial and seed. Update takes and returns the raw register,
 * so chunks can be chained; HashFinal complements it and gives the bytes highest first.
 */
#include "runtime/ids/Crc32.h"

#include <zlib.h>

#include <array>

namespace vorn::runtime {

namespace {

std::array<uint32_t, 256> MakeTable(uint32_t polynomial) {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        // Bits leave at the low end, so the polynomial must be given in its bit-reversed form.
        for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ polynomial : entry >> 1;
        table[i] = entry;
    }
    return table;
}

}  // namespace

Crc32::Crc32(uint32_t polynomial, uint32_t seed) : polynomial_(polynomial), seed_(seed), hash_(seed) {}

std::vector<uint8_t> Crc32::HashFinal() {
    uint32_t value = ~hash_;
    Initialize();
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

uint32_t Crc32::Update(uint32_t polynomial, uint32_t running, std::span<const uint8_t> bytes) {
    // An empty span may hold a null pointer, for which zlib returns its starting value and the
    // running register would be lost.
    if (bytes.empty()) return running;
    if (polynomial == DefaultPolynomial) {
        // zlib keeps its register complemented at both ends; its fast paths give the same value.
        return ~static_cast<uint32_t>(crc32_z(~running, bytes.data(), bytes.size()));
    }
    const auto table = MakeTable(polynomial);
    for (uint8_t b : bytes) running = (running >> 8) ^ table[(running ^ b) & 0xff];
    return running;
}

}  // namespace vorn::runtime
