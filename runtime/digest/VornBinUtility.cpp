/*
 * Offers MD5 and CRC-32 over text, bytes and streams by choosing the algorithm for
 * HashAlgorithmHelper, which does the work with a new digest object per call. The Verify methods
 * recompute the digest of the input and compare its hex text with the one given.
 */
#include "runtime/digest/VornBinUtility.h"

#include "runtime/digest/Crc32.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/HexText.h"
#include "runtime/digest/MD5.h"

namespace vorn::runtime {

namespace {

// Folds only A to Z, so the result does not depend on the locale. Texts of unequal length never
// match, so a hash with stray spaces is refused.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// Throws std::runtime_error when OpenSSL refuses a step of the MD5 computation.
std::string VornBinUtility::GetMD5Hash(std::string_view text) {
    return HashAlgorithmHelper<MD5>::ComputeHash(text);
}
std::optional<std::string> VornBinUtility::GetMD5Hash(std::istream& stream) {
    return HashAlgorithmHelper<MD5>::ComputeHash(stream);
}

std::optional<std::string> VornBinUtility::GetCRC32Hash(std::istream& stream) {
    return HashAlgorithmHelper<CRC32>::ComputeHash(stream);
}
std::string VornBinUtility::GetCRC32Hash(std::span<const uint8_t> bytes) {
    return HashAlgorithmHelper<CRC32>::ComputeHash(bytes);
}
std::string VornBinUtility::GetCRC32Hash(std::string_view text) {
    return HashAlgorithmHelper<CRC32>::ComputeHash(text);
}
// The same value as GetCRC32Hash of these bytes, as a number instead of eight hex digits.
uint32_t VornBinUtility::GetCrc(std::span<const uint8_t> bytes) {
    return Crc32::Compute(bytes);
}

std::string VornBinUtility::ToHash(std::span<const uint8_t> bytes) {
    return HexText::Encode(bytes);
}

bool VornBinUtility::VerifyMd5Hash(std::string_view input, std::string_view hash) {
    return EqualsIgnoreCase(GetMD5Hash(input), hash);
}
bool VornBinUtility::VerifyCrc32Hash(std::string_view input, std::string_view hash) {
    return EqualsIgnoreCase(GetCRC32Hash(input), hash);
}

}  // namespace vorn::runtime
