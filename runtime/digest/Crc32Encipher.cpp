/*
 * Binds the generic digest helper to Crc32 with its default polynomial and seed. Each method only
 * forwards, and the helper makes a new digest object per call, so no state passes between calls.
 */
#include "runtime/digest/Crc32Encipher.h"

#include "runtime/digest/Crc32.h"
#include "runtime/digest/HashAlgorithmHelper.h"

namespace vorn::runtime {

using Helper = HashAlgorithmHelper<Crc32>;

std::string Crc32Encipher::Crc32HashStr(std::string_view text) {
    return Helper::ComputeHash(text);
}
std::vector<uint8_t> Crc32Encipher::Crc32HashUTF8(std::string_view text) {
    return Helper::ComputeHashByteUTF8(text);
}

std::vector<uint8_t> Crc32Encipher::ComputeHashByte(std::span<const uint8_t> bytes) {
    return Helper::ComputeHashByte(bytes);
}
// Throws std::out_of_range for a range outside the buffer: with 4 bytes, offset 3 and count 2 fail
// because only 1 byte is left.
std::vector<uint8_t> Crc32Encipher::ComputeHashByte(std::span<const uint8_t> buffer, size_t offset,
                                                    size_t count) {
    return Helper::ComputeHashByte(buffer, offset, count);
}
// Reads on from the stream's current position and leaves it at its end.
std::optional<std::vector<uint8_t>> Crc32Encipher::ComputeHashByte(std::istream& stream) {
    return Helper::ComputeHashByte(stream);
}
std::string Crc32Encipher::ComputeHash(std::span<const uint8_t> bytes) {
    return Helper::ComputeHash(bytes);
}
std::string Crc32Encipher::ComputeHash(std::span<const uint8_t> buffer, size_t offset,
                                       size_t count) {
    return Helper::ComputeHash(buffer, offset, count);
}
std::optional<std::string> Crc32Encipher::ComputeHash(std::istream& stream) {
    return Helper::ComputeHash(stream);
}

}  // namespace vorn::runtime
