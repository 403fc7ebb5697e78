#include "runtime/storage/CSDKCryptoHelper.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "runtime/encoding/Base64.h"

namespace vorn::runtime {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string OpenSslReason(const char* what) {
    std::string reason = what;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        reason += std::string(": ") + buf;
    }
    ERR_clear_error();
    return reason;
}

const EVP_CIPHER* CipherFor(std::string_view key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            throw std::invalid_argument("Specified key is not a valid size for this algorithm.");
    }
}

std::string Run(std::string_view input, std::string_view key, bool encrypt, bool padding) {
    const EVP_CIPHER* cipher = CipherFor(key);
    if (!padding && input.size() % 16 != 0)
        throw std::invalid_argument("The input data is not a complete block.");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error(OpenSslReason("cannot make a cipher context"));
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                          encrypt ? 1 : 0) != 1)
        throw std::runtime_error(OpenSslReason("cipher set-up failed"));
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    std::string out(input.size() + 16, '\0');
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        throw std::runtime_error(OpenSslReason("cipher update failed"));
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        throw std::runtime_error(OpenSslReason(
            encrypt ? "cipher final failed" : "Padding is invalid and cannot be removed."));
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

template <class F>
std::optional<std::string> Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("CSDKCryptoHelper->") + e.what());
    } catch (...) {
        engine::Debug::LogError("CSDKCryptoHelper->unknown failure");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CSDKCryptoHelper::EncryptStr(std::string_view value,
                                                        std::string_view key) {
    return Guarded([&] { return Base64::Encode(Run(value, key, true, true)); });
}

std::optional<std::string> CSDKCryptoHelper::DecryptStr(std::string_view value,
                                                        std::string_view key) {
    return Guarded([&] {
        auto bytes = Base64::Decode(value);
        if (!bytes)
            throw std::invalid_argument(
                "The input is not a valid Base-64 string as it contains a non-base 64 character, "
                "more than two "
                "padding characters, or an illegal character among the padding characters.");
        return Run(*bytes, key, false, true);
    });
}

std::optional<std::string> CSDKCryptoHelper::AesEncrypt(std::string_view bytes,
                                                        std::string_view Key) {
    return Guarded([&] { return Run(bytes, Key, true, true); });
}

std::optional<std::string> CSDKCryptoHelper::AesDecrypt(std::string_view bytes,
                                                        std::string_view Key) {
    return Guarded([&] { return Run(bytes, Key, false, true); });
}

std::optional<std::string> CSDKCryptoHelper::AesEncryptWithNoPadding(std::string_view bytes,
                                                                     std::string_view Key) {
    return Guarded([&] { return Run(bytes, Key, true, false); });
}

std::optional<std::string> CSDKCryptoHelper::AesDecryptWithNoPadding(std::string_view bytes,
                                                                     std::string_view Key) {
    return Guarded([&] { return Run(bytes, Key, false, false); });
}

void CSDKCryptoHelper::TraceError(std::string_view text) {
    engine::Debug::LogError("[CSDKCryptoHelper] " + std::string(text));
}

}  // namespace vorn::runtime
