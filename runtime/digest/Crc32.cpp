/*
 * Feeds bytes into a running CRC value and complements it at the end, either through a digest
 * object or in one static call. Both ways go through Update, and an absent table there means the
 * default polynomial.
 */
#include "runtime/digest/Crc32.h"

#include <zlib.h>

namespace vorn::runtime {

namespace {

// Bits leave at the low end, so the polynomial is given bit-reversed. Entry 128, for example,
// shifts down to 1 in seven steps and becomes the polynomial itself in the eighth.
std::vector<uint32_t> MakeTable(uint32_t polynomial) {
    std::vector<uint32_t> table(256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1) ? (entry >> 1) ^ polynomial : entry >> 1;
        table[i] = entry;
    }
    return table;
}

// The running value after the bytes; zlib serves the default polynomial with its fast paths
// (it keeps its register complemented at both ends), a table the others.
uint32_t Update(const std::vector<uint32_t>* table, uint32_t running,
                std::span<const uint8_t> bytes) {
    // An empty span may hold a null pointer, for which crc32_z returns its start value and would
    // lose the running one.
    if (bytes.empty()) return running;
    if (!table) return ~static_cast<uint32_t>(crc32_z(~running, bytes.data(), bytes.size()));
    for (uint8_t b : bytes) running = (running >> 8) ^ (*table)[(running ^ b) & 0xff];
    return running;
}

}  // namespace

Crc32::Crc32(uint32_t polynomial, uint32_t seed)
    : seed_(seed),
      hash_(seed),
      table_(polynomial == DefaultPolynomial ? std::vector<uint32_t>() : MakeTable(polynomial)) {}

void Crc32::HashCore(std::span<const uint8_t> bytes) {
    hash_ = Update(table_.empty() ? nullptr : &table_, hash_, bytes);
}

std::vector<uint8_t> Crc32::HashFinal() {
    // Taken before Initialize puts the seed back.
    uint32_t value = ~hash_;
    Initialize();
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

uint32_t Crc32::Compute(uint32_t polynomial, uint32_t seed, std::span<const uint8_t> buffer) {
    if (polynomial == DefaultPolynomial) return ~Update(nullptr, seed, buffer);
    const auto table = MakeTable(polynomial);
    return ~Update(&table, seed, buffer);
}

}  // namespace vorn::runtime
