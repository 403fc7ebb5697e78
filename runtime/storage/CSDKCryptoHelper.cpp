/*
 * Encrypts and decrypts byte strings in one pass, with an optional Base64 layer for text. The
 * public operations go through Run, which reports trouble as a failed Result, and Answer turns
 * that into a console line and an empty optional. EncryptStr encodes after the cipher and
 * DecryptStr decodes before it. Each call makes its own cipher context, so nothing carries over
 * between calls.
 */
#include "runtime/storage/CSDKCryptoHelper.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Result.h"
#include "runtime/bytes/VBitConverter.h"
#include "runtime/encoding/Base64.h"

namespace vorn::runtime {
namespace {

// Lets unique_ptr release the context on each way out of Run, early failures included.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string OpenSslReason(const char* what) {
    std::string reason = what;
    // Takes the oldest entry of this thread's OpenSSL error queue; when the queue is empty the
    // message is just the caller's text.
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        reason += std::string(": ") + buf;
    }
    // Drops the remaining entries, so that a later failure does not report a stale reason.
    ERR_clear_error();
    return reason;
}

// Every failure here has this code; the message is the reason written to the console.
constexpr int kCipherFailed = 1;

Result<std::string> CipherFailure(std::string reason) {
    return Result<std::string>::Fail(kCipherFailed, std::move(reason));
}

// The length is counted in bytes. Other sizes give null, which Run reports before it makes a
// context.
const EVP_CIPHER* CipherFor(std::string_view key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

Result<std::string> Run(std::string_view input, std::string_view key, bool encrypt, bool padding) {
    const EVP_CIPHER* cipher = CipherFor(key);
    if (!cipher) return CipherFailure("Specified key is not a valid size for this algorithm.");
    // Without padding nothing fills up the last block: 20 bytes are refused, while 32 bytes or an
    // empty input pass.
    if (!padding && input.size() % 16 != 0)
        return CipherFailure("The input data is not a complete block.");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return CipherFailure(OpenSslReason("cannot make a cipher context"));
    // ECB uses no initialisation vector, hence the null argument.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                          encrypt ? 1 : 0) != 1)
        return CipherFailure(OpenSslReason("cipher set-up failed"));
    // Must follow the set-up above and come before any data. OpenSSL pads by default, so the
    // unpadded mode has to switch it off.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    // Leaves room for one more block, because padding adds 1 to 16 bytes: 5 bytes of input become
    // 16, and 16 become 32.
    std::string out(input.size() + 16, '\0');
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return CipherFailure(OpenSslReason("cipher update failed"));
    // Final writes behind the n bytes of the update. When decrypting with padding, a wrong key or
    // damaged data usually shows up here.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return CipherFailure(OpenSslReason(encrypt ? "cipher final failed"
                                                   : "Padding is invalid and cannot be removed."));
    // Cuts the spare room off. Encrypting 5 bytes gives n 0 and tail 16; encrypting 16 gives 16
    // and 16.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// The game's shape: the value, or nothing with the reason on the console.
std::optional<std::string> Answer(Result<std::string> result) {
    if (result) return std::move(result).value();
    engine::Debug::LogError("CSDKCryptoHelper->" + result.message());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CSDKCryptoHelper::EncryptStr(std::string_view value,
                                                        std::string_view key) {
    auto sealed = Run(value, key, true, true);
    if (!sealed) return Answer(std::move(sealed));
    return Base64::Encode(*sealed);
}

std::optional<std::string> CSDKCryptoHelper::DecryptStr(std::string_view value,
                                                        std::string_view key) {
    // Decoding comes first, so bad Base64 is reported even if the key is wrong too.
    auto bytes = Base64::Decode(value);
    if (!bytes)
        return Answer(CipherFailure(
            "The input is not a valid Base-64 string as it contains a non-base 64 character, "
            "more than two padding characters, or an illegal character among the padding "
            "characters."));
    auto plain = Run(*bytes, key, false, true);
    if (!plain) return Answer(std::move(plain));
    // Decoded as UTF-8, as it was encoded: bytes that are not valid text become U+FFFD.
    return VBitConverter::ToUTF8String(
        std::span(reinterpret_cast<const uint8_t*>(plain->data()), plain->size()));
}

std::optional<std::string> CSDKCryptoHelper::AesEncrypt(std::string_view bytes,
                                                        std::string_view Key) {
    return Answer(Run(bytes, Key, true, true));
}

std::optional<std::string> CSDKCryptoHelper::AesDecrypt(std::string_view bytes,
                                                        std::string_view Key) {
    return Answer(Run(bytes, Key, false, true));
}

// The output is exactly as long as the input.
std::optional<std::string> CSDKCryptoHelper::AesEncryptWithNoPadding(std::string_view bytes,
                                                                     std::string_view Key) {
    return Answer(Run(bytes, Key, true, false));
}

// Nothing is stripped, so filler bytes the caller added before encrypting are still in the result.
std::optional<std::string> CSDKCryptoHelper::AesDecryptWithNoPadding(std::string_view bytes,
                                                                     std::string_view Key) {
    return Answer(Run(bytes, Key, false, false));
}

void CSDKCryptoHelper::TraceError(std::string_view text) {
    engine::Debug::LogError("[CSDKCryptoHelper] " + std::string(text));
}

}  // namespace vorn::runtime
