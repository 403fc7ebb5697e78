#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/digest/HexText.h"

namespace vorn::runtime {

// A digest object: Initialize, HashCore (feed bytes), HashFinal (digest bytes), made ready by
// its default constructor. MD5 and Crc32 are two.
template <class T>
concept DigestAlgorithm = requires(T algorithm, std::span<const uint8_t> bytes) {
    algorithm.Initialize();
    algorithm.HashCore(bytes);
    { algorithm.HashFinal() } -> std::same_as<std::vector<uint8_t>>;
};

// Digests as bytes or as lower-case hex text. Every call makes its own digest object, so
// any thread may call at any time.
template <DigestAlgorithm Algorithm>
class HashAlgorithmHelper {
public:
    static std::vector<uint8_t> ComputeHashByte(std::span<const uint8_t> bytes) {
        Algorithm algorithm;
        algorithm.HashCore(bytes);
        return algorithm.HashFinal();
    }
    // count bytes from offset; a range outside the buffer is a caller error (out_of_range).
    static std::vector<uint8_t> ComputeHashByte(std::span<const uint8_t> buffer, size_t offset,
                                                size_t count) {
        if (offset > buffer.size() || count > buffer.size() - offset)
            throw std::out_of_range("ComputeHashByte: offset and count lie outside the buffer");
        return ComputeHashByte(buffer.subspan(offset, count));
    }
    // Everything read from the stream up to its end; nothing when reading fails.
    static std::optional<std::vector<uint8_t>> ComputeHashByte(std::istream& stream) {
        Algorithm algorithm;
        char chunk[64 * 1024];
        while (stream) {
            stream.read(chunk, sizeof chunk);
            const auto got = static_cast<size_t>(stream.gcount());
            algorithm.HashCore({reinterpret_cast<const uint8_t*>(chunk), got});
        }
        if (stream.bad() || !stream.eof()) return std::nullopt;
        return algorithm.HashFinal();
    }
    static std::vector<uint8_t> ComputeHashByteUTF8(std::string_view str) {
        return ComputeHashByte(Bytes(str));
    }

    static std::string ComputeHash(std::string_view input) {
        return HexText::Encode(ComputeHashByteUTF8(input));
    }
    static std::string ComputeHash(std::span<const uint8_t> bytes) {
        return HexText::Encode(ComputeHashByte(bytes));
    }
    static std::string ComputeHash(std::span<const uint8_t> buffer, size_t offset, size_t count) {
        return HexText::Encode(ComputeHashByte(buffer, offset, count));
    }
    static std::optional<std::string> ComputeHash(std::istream& stream) {
        auto digest = ComputeHashByte(stream);
        if (!digest) return std::nullopt;
        return HexText::Encode(*digest);
    }

private:
    static std::span<const uint8_t> Bytes(std::string_view text) {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
};

}  // namespace vorn::runtime
