#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn::runtime {

// MD5 and CRC-32 digests as lower-case hex text. Each call digests with its own object.
class VornBinUtility {
public:
    // 32 hex characters of the MD5 of the text's UTF-8 bytes.
    static std::string GetMD5Hash(std::string_view text);
    // Nothing when reading the stream fails.
    static std::optional<std::string> GetMD5Hash(std::istream& stream);

    // 8 hex characters of the CRC-32.
    static std::optional<std::string> GetCRC32Hash(std::istream& stream);
    static std::string GetCRC32Hash(std::span<const uint8_t> bytes);
    static std::string GetCRC32Hash(std::string_view text);
    static uint32_t GetCrc(std::span<const uint8_t> bytes);

    // Two lower-case hex digits per byte.
    static std::string ToHash(std::span<const uint8_t> bytes);

    // Whether hash is the digest of input, compared ignoring case.
    static bool VerifyMd5Hash(std::string_view input, std::string_view hash);
    static bool VerifyCrc32Hash(std::string_view input, std::string_view hash);
};

// The MD5 text digest under the name the chat HTTP client signs with.
class VornMd5Encipher {
public:
    static std::string GetMD5Hash(std::string_view text) {
        return VornBinUtility::GetMD5Hash(text);
    }
};

}  // namespace vorn::runtime
