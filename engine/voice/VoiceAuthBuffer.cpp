/*
 * Builds and checks one byte layout: the magic, the app id in four bytes, two length-prefixed
 * texts and a 32-byte MAC over all that precedes it. Verify reads the fields in the order Make
 * writes them, so the two must change together. It compares the MAC before it parses the id and
 * the texts.
 */
#include "engine/voice/VoiceAuthBuffer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>

namespace vorn::engine::voice {
namespace {

constexpr char kMagic[4] = {'V', 'A', 'B', '1'};
constexpr size_t kMacBytes = 32;
constexpr size_t kMaxText = 0xffff;

std::array<uint8_t, kMacBytes> Mac(const uint8_t* data, size_t size, const std::string& key) {
    std::array<uint8_t, kMacBytes> out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, size, out.data(), &length);
    return out;
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    // The length takes two bytes, high byte first, so text is cut at 65535 bytes; a length of 300
    // is written as 1, 44.
    const size_t n = std::min(text.size(), kMaxText);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n & 0xff));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

bool GetText(const std::vector<uint8_t>& in, size_t& at, size_t end, std::string& text) {
    // Both bounds checks stop at end, where the MAC begins, so a stated length cannot run into it.
    if (at + 2 > end) return false;
    const size_t n = (static_cast<size_t>(in[at]) << 8) | in[at + 1];
    at += 2;
    if (at + n > end) return false;
    text.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                in.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    return true;
}

}  // namespace

std::vector<uint8_t> VoiceAuthBuffer::Make(int32_t appId, const std::string& roomId,
                                           const std::string& openId, const std::string& key) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    // A negative id travels as its unsigned bit pattern: -1 becomes four bytes of 255, and Verify
    // casts it back.
    const auto id = static_cast<uint32_t>(appId);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(id >> shift));
    PutText(out, roomId);
    PutText(out, openId);
    const auto mac = Mac(out.data(), out.size(), key);
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

Result<VoiceAuthBuffer::Claims> VoiceAuthBuffer::Verify(const std::vector<uint8_t>& buffer,
                                                        const std::string& key) {
    using R = Result<Claims>;
    // The smallest buffer holds two empty texts, each just a two-byte length: 4 + 4 + 4 + 32 = 44
    // bytes. This also keeps the subtraction below from wrapping.
    if (buffer.size() < sizeof kMagic + 4 + 4 + kMacBytes ||
        !std::equal(std::begin(kMagic), std::end(kMagic), buffer.begin()))
        return R::Fail(1, "not an authentication buffer");
    const size_t end = buffer.size() - kMacBytes;
    const auto mac = Mac(buffer.data(), end, key);
    // This comparison takes the same time wherever the first difference lies, unlike memcmp.
    if (CRYPTO_memcmp(mac.data(), buffer.data() + end, kMacBytes) != 0)
        return R::Fail(2, "authentication buffer not signed with the app's key");
    Claims claims;
    size_t at = sizeof kMagic;
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id = (id << 8) | buffer[at++];
    claims.appId = static_cast<int32_t>(id);
    // The texts must end exactly where the MAC begins; bytes left over between them fail the
    // buffer.
    if (!GetText(buffer, at, end, claims.roomId) || !GetText(buffer, at, end, claims.openId) ||
        at != end)
        return R::Fail(1, "not an authentication buffer");
    return claims;
}

}  // namespace vorn::engine::voice
